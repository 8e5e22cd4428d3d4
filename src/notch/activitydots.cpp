/*
 * Paints a row of dots and lights the one chosen by the motion clock's tick. Showing the widget
 * starts a chain in which stepAt sets the phase and books the next wake, which calls stepAt again;
 * hiding or destroying the widget cancels it. The phase is computed from the tick and not counted
 * up here, so sets shown at different moments agree.
 */
#include "notch/activitydots.h"

#include "theme/ds.h"
#include "theme/motionclock.h"
#include "theme/paintcache.h"

#include <QPainter>

namespace {
// --- style
constexpr qreal kDot = 4;
constexpr qreal kSpacing = 2.5;
constexpr qreal kDimOpacity = 0.3;
constexpr int kDots = 3;
}

// Stops the build when the clock's tick length changes and the two step constants no longer match
// it; 280 ms in 4 ticks needs a tick of 70 ms.
static_assert(ActivityDots::kStepMs == ActivityDots::kStepTicks * MotionClock::kTickMs);

ActivityDots::ActivityDots(const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ActivityDots::sizeHint() const
{
    // Three dots and two gaps: 3 * 4 + 2 * 2.5 = 17 wide and 4 high, rounded up so that a
    // fractional sum would not cut off the last dot.
    return QSize(qCeil(kDots * kDot + (kDots - 1) * kSpacing), qCeil(kDot));
}

// Each step copies a picture of its phase, painted once: three anti-aliased
// dots filled anew at every step cost more than the copy.
void ActivityDots::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The key names everything that varies in the picture: colour with its alpha, phase and size.
    // Anything left out would let one widget get a picture painted for another.
    const QString key = QStringLiteral("activitydots:%1:%2:%3x%4")
                            .arg(m_color.rgba(), 0, 16)
                            .arg(m_phase)
                            .arg(width())
                            .arg(height());
    PaintCache::draw(painter, QPointF(), QSizeF(size()), key, [this](QPainter &picture, const QRectF &box) {
        picture.setRenderHint(QPainter::Antialiasing);
        picture.setPen(Qt::NoPen);
        const qreal y = (box.height() - kDot) / 2;
        for (int i = 0; i < kDots; ++i) {
            picture.setBrush(DS::withOpacity(m_color, i == m_phase ? 1.0 : kDimOpacity));
            picture.drawEllipse(QRectF(i * (kDot + kSpacing), y, kDot, kDot));
        }
    });
}

ActivityDots::~ActivityDots()
{
    // The booked wake captures this, so it must be cancelled before the widget is gone.
    step(false);
}

void ActivityDots::stepAt(qint64 tick)
{
    // Whole steps since tick 0, wrapped to the dots: tick 9 gives 9 / 4 = 2, the last dot, and
    // tick 12 gives 3 % 3 = 0, the first.
    const int phase = int(tick / kStepTicks % kDots);
    if (phase != m_phase) {
        m_phase = phase;
        update();
    }
    // Books the next multiple of kStepTicks, so a start in mid-step or a late wake falls back onto
    // the common beat: from tick 9 the next wake is at (2 + 1) * 4 = 12.
    MotionClock::instance().wakeAt(this, (tick / kStepTicks + 1) * kStepTicks, [this](qint64 at) { stepAt(at); });
}

void ActivityDots::step(bool on)
{
    // Makes repeated calls harmless, such as the destructor's after a hide has already stopped the
    // steps.
    if (on == m_stepping)
        return;
    m_stepping = on;
    if (on)
        stepAt(MotionClock::instance().now());
    else
        MotionClock::instance().cancel(this);
}

void ActivityDots::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    step(true);
}

void ActivityDots::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    step(false);
}
