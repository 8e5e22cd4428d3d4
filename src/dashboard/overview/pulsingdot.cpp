#include "dashboard/overview/pulsingdot.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

namespace {
// --- style
constexpr int kSize = 22;
constexpr qreal kDot = 10;
constexpr qreal kRingAlpha = 0.35;
constexpr int kPeriodMs = 1400;
} // namespace

PulsingDot::PulsingDot(const QColor &color, QWidget *parent)
    : QWidget(parent), m_color(color), m_pulse(new QVariantAnimation(this))
{
    setFixedSize(kSize, kSize);
    m_pulse->setStartValue(0.0);
    m_pulse->setEndValue(1.0);
    m_pulse->setDuration(kPeriodMs);
    m_pulse->setLoopCount(-1);
    m_pulse->setEasingCurve(QEasingCurve::OutQuad);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void PulsingDot::setColor(const QColor &color)
{
    m_color = color; // the ring keeps its phase
    update();
}

bool PulsingDot::pulsing() const
{
    return m_pulse->state() == QAbstractAnimation::Running;
}

qreal PulsingDot::ringScale(qreal phase)
{
    return 0.5 + 0.5 * phase;
}

qreal PulsingDot::ringOpacity(qreal phase)
{
    return 1 - phase;
}

void PulsingDot::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_pulse->state() == QAbstractAnimation::Paused)
        m_pulse->resume();
    else if (m_pulse->state() == QAbstractAnimation::Stopped)
        m_pulse->start();
}

void PulsingDot::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_pulse->state() == QAbstractAnimation::Running)
        m_pulse->pause();
}

void PulsingDot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const qreal phase = m_pulse->currentValue().toReal();
    const QPointF centre(kSize / 2.0, kSize / 2.0);
    QColor ring = m_color;
    ring.setAlphaF(float(kRingAlpha * ringOpacity(phase)));
    p.setBrush(ring);
    const qreal r = kSize / 2.0 * ringScale(phase);
    p.drawEllipse(centre, r, r);
    p.setBrush(m_color);
    p.drawEllipse(centre, kDot / 2, kDot / 2);
}
