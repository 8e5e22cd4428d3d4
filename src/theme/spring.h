#pragma once

#include <QVariantAnimation>

// A spring given by response (seconds per undamped oscillation) and damping
// fraction (1 = critically damped), starting at rest: the motion the views
// use for hover, press and selection changes.
struct Spring {
    qreal response = 0.5;
    qreal dampingFraction = 0.825;

    // Fraction of the way from start to target after the given time (may
    // overshoot 1 when underdamped).
    qreal valueAt(qreal seconds) const;
    // Time until the motion stays within 0.1 % of the target.
    int settleMilliseconds() const;
    bool operator==(const Spring &) const = default;
};

// Animates a qreal, QPointF, QRectF or QColor value along a spring.
class SpringAnimation : public QVariantAnimation
{
    Q_OBJECT
public:
    explicit SpringAnimation(const Spring &spring, QObject *parent = nullptr);
    // Starts from the current value (or from) towards target.
    void animateTo(const QVariant &from, const QVariant &target);
    const Spring &spring() const { return m_spring; }

protected:
    QVariant interpolated(const QVariant &from, const QVariant &to, qreal progress) const override;

private:
    Spring m_spring;
};
