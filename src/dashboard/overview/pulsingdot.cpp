#include "dashboard/overview/pulsingdot.h"

#include "theme/motionclock.h"
#include "theme/paintcache.h"

#include <QEasingCurve>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <limits>

namespace {
// --- style
constexpr qreal kDot = 10;
constexpr qreal kRingAlpha = 0.35;
// The most the ring grows and fades from one drawn frame to the next: about a
// pixel, and a fifth of its strength. Frames fall on every second step, the
// next as far on as these allow: close together early in the cycle, where the
// ring moves fast, further apart as it slows.
constexpr qreal kMostGrowth = 1.1;
constexpr qreal kMostFading = 0.07;
// A ring fainter than this is not seen on either theme's cards.
constexpr qreal kFaintestAlpha = 3.0 / 255;

qint64 cyclePlace(qint64 step)
{
    const qint64 place = step % PulsingDot::kSteps;
    return place < 0 ? place + PulsingDot::kSteps : place;
}

// The first step at which the ring has faded below sight: the frame that clears it.
int clearingStep()
{
    static const int step = [] {
        for (int s = 2; s < PulsingDot::kSteps; s += 2) {
            if (kRingAlpha * PulsingDot::ringOpacity(PulsingDot::phaseAtStep(s)) < kFaintestAlpha)
                return s;
        }
        return int(PulsingDot::kSteps);
    }();
    return step;
}
} // namespace

// Steps every shown dot on the motion clock, whose ticks are the ring's
// steps: it asks for a wake at the next step at which some dot draws a
// frame and then asks every dot with a frame at that step to repaint, so the
// dots' frames reach the display together, and in the same wake as the
// other motion on the clock.
class PulseClock : public QObject
{
public:
    static PulseClock &instance()
    {
        static PulseClock *clock = new PulseClock; // lives as long as the process; it waits only while a dot shows
        return *clock;
    }

    // The step of the cycles shown now.
    qint64 step() const { return MotionClock::instance().now(); }

    void add(PulsingDot *dot)
    {
        m_dots.insert(dot);
        dot->m_shownFrame = dot->frameAtOrBefore(step());
        schedule();
    }
    void remove(PulsingDot *dot)
    {
        m_dots.remove(dot);
        if (m_dots.isEmpty())
            MotionClock::instance().cancel(this);
        else
            schedule();
    }

private:
    static_assert(PulsingDot::kPeriodMs == PulsingDot::kSteps * MotionClock::kTickMs,
                  "a step of the ring is a tick of the motion clock");

    void tick(qint64 now)
    {
        for (PulsingDot *dot : std::as_const(m_dots)) {
            const qint64 frame = dot->frameAtOrBefore(now);
            if (frame != dot->m_shownFrame) {
                dot->m_shownFrame = frame;
                dot->update();
            }
        }
        schedule();
    }

    void schedule()
    {
        if (m_dots.isEmpty())
            return;
        const qint64 now = step();
        qint64 next = std::numeric_limits<qint64>::max();
        for (const PulsingDot *dot : std::as_const(m_dots))
            next = std::min(next, dot->frameAfter(now));
        MotionClock::instance().wakeAt(this, next, [this](qint64 at) { tick(at); });
    }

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

const QList<int> &PulsingDot::frameSteps()
{
    static const QList<int> steps = [] {
        constexpr qreal kRounding = 1e-9;
        const auto radiusAt = [](int step) { return kSize / 2.0 * ringScale(phaseAtStep(step)); };
        const auto alphaAt = [](int step) { return kRingAlpha * ringOpacity(phaseAtStep(step)); };
        // Whether the ring may go from the frame at `from` to the one at `to`
        // without the frames between; at the clearing step it vanishes.
        const auto smooth = [&](int from, int to) {
            if (to >= clearingStep())
                return alphaAt(from) <= kMostFading + kRounding;
            return radiusAt(to) - radiusAt(from) <= kMostGrowth + kRounding
                   && alphaAt(from) - alphaAt(to) <= kMostFading + kRounding;
        };
        QList<int> list{0};
        for (int s = 2; s < clearingStep(); s += 2) {
            if (!smooth(list.last(), s + 2))
                list.append(s);
        }
        if (clearingStep() < kSteps)
            list.append(clearingStep());
        return list;
    }();
    return steps;
}

qreal PulsingDot::phaseAtStep(int step)
{
    return QEasingCurve(QEasingCurve::OutQuad).valueForProgress(qreal(step) / kSteps);
}

bool PulsingDot::ringShownAt(int step)
{
    return step < clearingStep();
}

qreal PulsingDot::ringScale(qreal phase)
{
    return 0.5 + 0.5 * phase;
}

qreal PulsingDot::ringOpacity(qreal phase)
{
    return 1 - phase;
}

int PulsingDot::cycleStep() const
{
    return m_pulsing ? int(cyclePlace(PulseClock::instance().step() - m_startStep)) : m_pausedStep;
}

namespace {
// The frame step shown at a step of the cycle.
int drawnStep(int step)
{
    const QList<int> &frames = PulsingDot::frameSteps();
    return *std::prev(std::upper_bound(frames.begin(), frames.end(), step));
}
} // namespace

qreal PulsingDot::phase() const
{
    return phaseAtStep(drawnStep(cycleStep()));
}

qint64 PulsingDot::frameAtOrBefore(qint64 step) const
{
    const int place = int(cyclePlace(step - m_startStep));
    return step - (place - drawnStep(place));
}

qint64 PulsingDot::frameAfter(qint64 step) const
{
    const int place = int(cyclePlace(step - m_startStep));
    const QList<int> &frames = frameSteps();
    const auto next = std::upper_bound(frames.begin(), frames.end(), place);
    return step + ((next == frames.end() ? kSteps : *next) - place);
}

void PulsingDot::setPulsing(bool pulsing)
{
    if (pulsing == m_pulsing)
        return;
    PulseClock &clock = PulseClock::instance();
    if (pulsing) {
        // On an even step, so that its frames fall with the other dots' frames.
        m_startStep = clock.step() - m_pausedStep;
        m_startStep -= cyclePlace(m_startStep) % 2;
        m_pulsing = true;
        clock.add(this);
    } else {
        m_pausedStep = cycleStep();
        m_pulsing = false;
        clock.remove(this);
    }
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

void PulsingDot::paintAt(QPainter &painter, const QColor &color, int step)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF centre(kSize / 2.0, kSize / 2.0);
    if (ringShownAt(step)) {
        const qreal phase = phaseAtStep(step);
        QColor ring = color;
        ring.setAlphaF(float(kRingAlpha * ringOpacity(phase)));
        painter.setBrush(ring);
        const qreal r = kSize / 2.0 * ringScale(phase);
        painter.drawEllipse(centre, r, r);
    }
    painter.setBrush(color);
    painter.drawEllipse(centre, kDot / 2, kDot / 2);
}

// Each frame copies a picture of its step, painted once: filling the
// anti-aliased ring anew at every frame costs more than the copy.
void PulsingDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int step = drawnStep(cycleStep());
    const QString key = QStringLiteral("pulsingdot:%1:%2").arg(m_color.rgba(), 0, 16).arg(step);
    PaintCache::draw(painter, QPointF(), QSizeF(kSize, kSize), key,
                     [&](QPainter &picture, const QRectF &) { paintAt(picture, m_color, step); });
}
