#pragma once

#include <QVariantAnimation>

// A spring given by response (seconds per undamped oscillation) and damping
// fraction (1 = critically damped): a damped harmonic motion from a start
// towards a target, the motion the views use for hover, press, selection,
// opening and page changes. Positions are fractions of the way from start
// (0) to target (1); velocities are such fractions per second.
struct Spring {
    qreal response = 0.5;
    qreal dampingFraction = 0.825;

    // Fraction of the way after the given time, starting with the given
    // velocity (may overshoot 1 when underdamped).
    qreal valueAt(qreal seconds, qreal startVelocity = 0) const;
    qreal velocityAt(qreal seconds, qreal startVelocity = 0) const;
    // Time until the motion stays within 0.1 % of the target.
    int settleMilliseconds(qreal startVelocity = 0) const;
    bool operator==(const Spring &) const = default;
};

namespace Motion {
// How many times slower the panel's and dashboard's motions run: 1, or the
// factor in the environment variable TARNWICK_SLOW_MOTION (to look at a
// motion frame by frame, or catch it midway in a screenshot).
qreal slowdown();
// Stops motion and runs it again from `from` to target over durationMs,
// reporting the start as its first value. Setting new values on a motion that
// ran before would report them at once as its value where it stopped (the new
// target first): whatever follows the value would jump there and back first.
void restart(QVariantAnimation &motion, const QVariant &from, const QVariant &target, int durationMs);
// Runs an ease-out of a fraction (0 to 1) from where it is to the target, in
// the share of fullMs that the rest of the way takes: an interrupted motion
// turns back without a jump and without taking its whole time again.
void easeFraction(QVariantAnimation &motion, qreal from, qreal target, int fullMs);
}

// Animates a qreal, QPointF, QRectF or QColor value along a spring. A new
// target while running continues from the current value and velocity.
class SpringAnimation : public QVariantAnimation
{
    Q_OBJECT
public:
    explicit SpringAnimation(const Spring &spring, QObject *parent = nullptr);
    // Starts from the current value (or from, when not running) towards target.
    void animateTo(const QVariant &from, const QVariant &target);
    const Spring &spring() const { return m_spring; }
    // Later calls to animateTo() follow this spring; a running motion keeps
    // its own until it is retargeted.
    void setSpring(const Spring &spring) { m_spring = spring; }
    // The rate of change of the value now, per second (null when stopped).
    QVariant velocity() const;

protected:
    QVariant interpolated(const QVariant &from, const QVariant &to, qreal progress) const override;

private:
    Spring m_spring;
    Spring m_running;
    qreal m_startVelocity = 0;
};
