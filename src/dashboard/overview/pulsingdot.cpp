#include "dashboard/overview/pulsingdot.h"

#include <QEasingCurve>
#include <QElapsedTimer>
#include <QPainter>
#include <QSet>
#include <QTimer>

namespace {
// --- style
constexpr int kSize = 22;
constexpr qreal kDot = 10;
constexpr qreal kRingAlpha = 0.35;
} // namespace

// The one clock that steps every shown dot: a single timer, running only
// while a dot shows, so dots made at different moments keep their own phase
// yet repaint in the same frame.
class PulseClock : public QObject
{
public:
    static PulseClock &instance()
    {
        static PulseClock *clock = new PulseClock; // lives as long as the process; its timer stops with the last dot
        return *clock;
    }

    qint64 nowMs() const { return m_clock.elapsed(); }

    void add(PulsingDot *dot)
    {
        m_dots.insert(dot);
        if (!m_timer.isActive())
            m_timer.start();
    }
    void remove(PulsingDot *dot)
    {
        m_dots.remove(dot);
        if (m_dots.isEmpty())
            m_timer.stop();
    }

private:
    PulseClock()
    {
        m_clock.start();
        m_timer.setInterval(PulsingDot::kFrameMs);
        m_timer.setTimerType(Qt::CoarseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (PulsingDot *dot : std::as_const(m_dots))
                dot->update();
        });
    }

    QElapsedTimer m_clock;
    QTimer m_timer;
    QSet<PulsingDot *> m_dots;
};

PulsingDot::PulsingDot(const QColor &color, QWidget *parent) : QWidget(parent), m_color(color)
{
    setFixedSize(kSize, kSize);
}

PulsingDot::~PulsingDot()
{
    setPulsing(false);
}

void PulsingDot::setColor(const QColor &color)
{
    m_color = color; // the ring keeps its phase
    update();
}

qreal PulsingDot::phase() const
{
    const qint64 elapsed = m_pulsing ? PulseClock::instance().nowMs() - m_startedMs : m_pausedAtMs;
    return QEasingCurve(QEasingCurve::OutQuad).valueForProgress(qreal(elapsed % kPeriodMs) / kPeriodMs);
}

qreal PulsingDot::ringScale(qreal phase)
{
    return 0.5 + 0.5 * phase;
}

qreal PulsingDot::ringOpacity(qreal phase)
{
    return 1 - phase;
}

void PulsingDot::setPulsing(bool pulsing)
{
    if (pulsing == m_pulsing)
        return;
    PulseClock &clock = PulseClock::instance();
    if (pulsing) {
        m_startedMs = clock.nowMs() - m_pausedAtMs;
        clock.add(this);
    } else {
        m_pausedAtMs = (clock.nowMs() - m_startedMs) % kPeriodMs;
        clock.remove(this);
    }
    m_pulsing = pulsing;
}

void PulsingDot::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setPulsing(true);
}

void PulsingDot::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    setPulsing(false);
}

void PulsingDot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const qreal now = phase();
    const QPointF centre(kSize / 2.0, kSize / 2.0);
    QColor ring = m_color;
    ring.setAlphaF(float(kRingAlpha * ringOpacity(now)));
    p.setBrush(ring);
    const qreal r = kSize / 2.0 * ringScale(now);
    p.drawEllipse(centre, r, r);
    p.setBrush(m_color);
    p.drawEllipse(centre, kDot / 2, kDot / 2);
}
