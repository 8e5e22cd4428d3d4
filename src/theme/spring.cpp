#include "theme/spring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

qreal Spring::valueAt(qreal t) const
{
    if (t <= 0)
        return 0;
    const qreal omega = 2 * std::numbers::pi / std::max<qreal>(response, 1e-3);
    const qreal zeta = std::max<qreal>(dampingFraction, 0);
    if (zeta < 1) {
        const qreal omegaD = omega * std::sqrt(1 - zeta * zeta);
        const qreal envelope = std::exp(-zeta * omega * t);
        return 1 - envelope * (std::cos(omegaD * t) + (zeta * omega / omegaD) * std::sin(omegaD * t));
    }
    if (zeta == 1)
        return 1 - std::exp(-omega * t) * (1 + omega * t);
    const qreal root = std::sqrt(zeta * zeta - 1);
    const qreal r1 = -omega * (zeta - root), r2 = -omega * (zeta + root);
    return 1 - (r2 * std::exp(r1 * t) - r1 * std::exp(r2 * t)) / (r2 - r1);
}

int Spring::settleMilliseconds() const
{
    // The last moment the motion is more than 0.1 % off its target, found by
    // stepping through it (underdamped springs cross the target on the way).
    constexpr int kStepMs = 4, kLimitMs = 3000;
    int last = 0;
    for (int ms = 0; ms <= kLimitMs; ms += kStepMs)
        if (std::abs(valueAt(ms / 1000.0) - 1) > 0.001)
            last = ms;
    return std::max(16, std::min(kLimitMs, last + kStepMs));
}

SpringAnimation::SpringAnimation(const Spring &spring, QObject *parent)
    : QVariantAnimation(parent), m_spring(spring)
{
    setDuration(m_spring.settleMilliseconds());
    setEasingCurve(QEasingCurve::Linear);
}

void SpringAnimation::animateTo(const QVariant &from, const QVariant &target)
{
    const QVariant origin = state() == Running ? currentValue() : from;
    stop();
    setStartValue(origin);
    setEndValue(target);
    start();
}

QVariant SpringAnimation::interpolated(const QVariant &from, const QVariant &to, qreal progress) const
{
    const qreal value = m_spring.valueAt(progress * duration() / 1000.0);
    return progress >= 1 ? to : QVariantAnimation::interpolated(from, to, value);
}
