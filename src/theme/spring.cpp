/*
 * Computes spring motions in closed form and drives Qt animations with them. SpringAnimation runs
 * a linear animation as a mere clock: interpolated() turns its progress back into spring time,
 * asks valueAt() for the fraction of the way and lets the base class mix start and target. On a
 * new target, animateTo() reads the current value and velocity first and then restarts with them.
 * Durations are stretched by slowdown(), so times are divided by it before they reach the spring.
 */
#include "theme/spring.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

struct Motion {
    qreal position, velocity;
};

// The displacement x = position − 1 obeys x'' + 2ζω x' + ω² x = 0 with
// x(0) = −1 and x'(0) = v0.
Motion solve(const Spring &spring, qreal t, qreal v0)
{
    // The floor keeps omega finite for a response of 0; the default of 0.5 gives 4π, about 12.6
    // per second.
    const qreal omega = 2 * std::numbers::pi / std::max<qreal>(spring.response, 1e-3);
    const qreal zeta = std::max<qreal>(spring.dampingFraction, 0);
    constexpr qreal x0 = -1;
    qreal x = 0, v = 0;
    // Underdamped: an oscillation inside a decaying envelope, with b chosen so that x'(0) = v0.
    // Damping of exactly 1 needs its own branch, since omegaD would be 0 here and b would divide
    // by it.
    if (zeta < 1) {
        const qreal omegaD = omega * std::sqrt(1 - zeta * zeta);
        const qreal a = x0, b = (v0 + zeta * omega * x0) / omegaD;
        const qreal envelope = std::exp(-zeta * omega * t);
        const qreal c = std::cos(omegaD * t), s = std::sin(omegaD * t);
        x = envelope * (a * c + b * s);
        v = envelope * (-zeta * omega * (a * c + b * s) + omegaD * (b * c - a * s));
    } else if (zeta == 1) {
        const qreal a = x0, b = v0 + omega * x0;
        const qreal envelope = std::exp(-omega * t);
        x = envelope * (a + b * t);
        v = envelope * (b - omega * (a + b * t));
    } else {
        // Overdamped: two decaying exponentials without oscillation. c1 + c2 = x0 and c1·r1 +
        // c2·r2 = v0 fix the start.
        const qreal root = std::sqrt(zeta * zeta - 1);
        const qreal r1 = -omega * (zeta - root), r2 = -omega * (zeta + root);
        const qreal c2 = (v0 - r1 * x0) / (r2 - r1), c1 = x0 - c2;
        x = c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t);
        v = c1 * r1 * std::exp(r1 * t) + c2 * r2 * std::exp(r2 * t);
    }
    // From displacement back to fraction of the way: x = −1 is the start, 0, and x = 0 the target,
    // 1.
    return {1 + x, v};
}

// The numbers a value is made of, for carrying a velocity from one motion
// into the next.
std::vector<qreal> components(const QVariant &value)
{
    // A null value lands in the default case and counts as a single 0. So a null velocity() means
    // rest for a plain number, and for the longer types its size differs and animateTo() ignores
    // it.
    switch (value.metaType().id()) {
    case QMetaType::QPointF: {
        const QPointF p = value.toPointF();
        return {p.x(), p.y()};
    }
    case QMetaType::QRectF: {
        const QRectF r = value.toRectF();
        return {r.x(), r.y(), r.width(), r.height()};
    }
    case QMetaType::QColor: {
        const QColor c = value.value<QColor>();
        return {c.redF(), c.greenF(), c.blueF(), c.alphaF()};
    }
    default:
        return {value.toReal()};
    }
}

} // namespace

qreal Motion::slowdown()
{
    // Read once, at the first call. An unset, unreadable or out-of-range value gives 1, so the
    // factor can't shorten a motion or make it divide by zero.
    static const qreal factor = [] {
        bool ok = false;
        const qreal value = qEnvironmentVariable("TARNWICK_SLOW_MOTION").toDouble(&ok);
        return ok && value >= 1 && value <= 1000 ? value : 1.0;
    }();
    return factor;
}

void Motion::restart(QVariantAnimation &motion, const QVariant &from, const QVariant &target, int durationMs)
{
    motion.stop();
    {
        const QSignalBlocker quiet(&motion);
        motion.setStartValue(from);
        motion.setEndValue(target);
        motion.setDuration(durationMs);
    }
    // Starting reports the value only if it changes: the start is reported
    // once either way.
    const bool startReportsFrom = motion.currentValue() != from;
    motion.start();
    // The value was already from, so start() had no change to report and the first value is sent
    // by hand.
    if (!startReportsFrom)
        emit motion.valueChanged(motion.currentValue());
}

void Motion::easeFraction(QVariantAnimation &motion, qreal from, qreal target, int fullMs)
{
    motion.setEasingCurve(QEasingCurve::OutCubic);
    // With fullMs 200, going from 0.25 to 1 takes 150 ms at normal speed. The floor of 1 ms
    // applies when the fraction is already at its target.
    restart(motion, from, target, std::max(1, int(std::lround(fullMs * slowdown() * std::abs(target - from)))));
}

qreal Spring::valueAt(qreal t, qreal startVelocity) const
{
    // Before its start the motion rests at 0; the formula would extend it backwards in time.
    return t <= 0 ? 0 : solve(*this, t, startVelocity).position;
}

qreal Spring::velocityAt(qreal t, qreal startVelocity) const
{
    return solve(*this, std::max<qreal>(t, 0), startVelocity).velocity;
}

int Spring::settleMilliseconds(qreal startVelocity) const
{
    // The last moment the motion is more than 0.1 % off its target, found by
    // stepping through it (underdamped springs cross the target on the way).
    constexpr int kStepMs = 4, kLimitMs = 3000;
    int last = 0;
    for (int ms = 0; ms <= kLimitMs; ms += kStepMs)
        if (std::abs(valueAt(ms / 1000.0, startVelocity) - 1) > 0.001)
            last = ms;
    // One step past the last moment outside the band, kept between 16 and 3000 ms. A spring still
    // moving after 3 s is cut off there, and interpolated() puts it on its target.
    return std::max(16, std::min(kLimitMs, last + kStepMs));
}

SpringAnimation::SpringAnimation(const Spring &spring, QObject *parent)
    : QVariantAnimation(parent), m_spring(spring), m_running(spring)
{
    setDuration(int(m_spring.settleMilliseconds() * Motion::slowdown()));
    // Must stay linear: interpolated() reads progress as the share of the duration that has
    // passed, and another curve would bend the spring's time.
    setEasingCurve(QEasingCurve::Linear);
}

QVariant SpringAnimation::velocity() const
{
    if (state() == Stopped)
        return {};
    const qreal slowdown = Motion::slowdown();
    // Uses the spring that drives this motion, as setSpring() may have replaced m_spring since.
    // The first division gives spring time, the second a rate per real second: at a slowdown of
    // 10, 500 ms are 0.05 s of the spring.
    const qreal rate = m_running.velocityAt(currentTime() / 1000.0 / slowdown, m_startVelocity) / slowdown;
    const std::vector<qreal> from = components(startValue()), to = components(endValue());
    if (from.size() != to.size())
        return {};
    std::vector<qreal> perSecond(from.size());
    // The way times the rate: from 100 to 300 at 2 per second makes 400 per second.
    for (size_t i = 0; i < from.size(); ++i)
        perSecond[i] = (to[i] - from[i]) * rate;
    switch (startValue().metaType().id()) {
    case QMetaType::QPointF:
        return QPointF(perSecond[0], perSecond[1]);
    case QMetaType::QRectF:
        return QRectF(perSecond[0], perSecond[1], perSecond[2], perSecond[3]);
    case QMetaType::QColor:
        return {}; // a colour has no meaningful rate; it restarts at rest
    default:
        return perSecond[0];
    }
}

void SpringAnimation::animateTo(const QVariant &from, const QVariant &target)
{
    // State, value and velocity have to be read before stop(), because velocity() is null once
    // stopped.
    const bool running = state() != Stopped;
    const QVariant origin = running ? currentValue() : from;
    // The current velocity, as a fraction per second of the new way: its
    // part along the new direction (a reversal keeps its speed).
    qreal startVelocity = 0;
    if (running) {
        const std::vector<qreal> rate = components(velocity()), a = components(origin), b = components(target);
        if (rate.size() == a.size() && a.size() == b.size()) {
            // Projects the old velocity on the new way; length is the squared distance. Moving at
            // +400 per second from 200 towards a new target of 100 gives 400 · −100 / 10000 = −4:
            // the value first runs on away from the target, then turns. The slowdown factor
            // converts the rate back to spring time.
            qreal dot = 0, length = 0;
            for (size_t i = 0; i < a.size(); ++i) {
                dot += rate[i] * (b[i] - a[i]);
                length += (b[i] - a[i]) * (b[i] - a[i]);
            }
            // A target equal to the current value has no direction to divide by, so the motion
            // starts at rest.
            if (length > 1e-12)
                startVelocity = dot / length * Motion::slowdown();
        }
    }
    stop();
    // Both must be set before restart(), since setting the values and starting already call
    // interpolated(), which reads them.
    m_running = m_spring;
    m_startVelocity = startVelocity;
    Motion::restart(*this, origin, target, int(m_running.settleMilliseconds(m_startVelocity) * Motion::slowdown()));
}

QVariant SpringAnimation::interpolated(const QVariant &from, const QVariant &to, qreal progress) const
{
    // The spring is only close to its target when the time is up; this makes the last value exact.
    if (progress >= 1)
        return to;
    // May pass 1 for an underdamped spring, which carries a number or a point beyond the target
    // for a moment.
    const qreal value = m_running.valueAt(progress * duration() / 1000.0 / Motion::slowdown(), m_startVelocity);
    return QVariantAnimation::interpolated(from, to, value);
}
