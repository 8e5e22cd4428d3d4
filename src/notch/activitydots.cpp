#include "notch/activitydots.h"

#include "theme/ds.h"

#include <QPainter>

namespace {
// --- style
constexpr qreal kDot = 4;
constexpr qreal kSpacing = 2.5;
constexpr qreal kDimOpacity = 0.3;
constexpr int kDots = 3;
}

ActivityDots::ActivityDots(const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_timer.setInterval(kStepMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_phase = (m_phase + 1) % kDots;
        update();
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ActivityDots::sizeHint() const
{
    return QSize(qCeil(kDots * kDot + (kDots - 1) * kSpacing), qCeil(kDot));
}

void ActivityDots::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal y = (height() - kDot) / 2;
    for (int i = 0; i < kDots; ++i) {
        painter.setBrush(DS::withOpacity(m_color, i == m_phase ? 1.0 : kDimOpacity));
        painter.drawEllipse(QRectF(i * (kDot + kSpacing), y, kDot, kDot));
    }
}

void ActivityDots::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void ActivityDots::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}
