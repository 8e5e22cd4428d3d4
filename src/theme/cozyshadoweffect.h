#pragma once

#include <QGraphicsEffect>

// The soft shadow under a card (black at 4 %, blur 12, 4 px down), and the
// card's scale about its centre (the hover lift), applied to the card and
// everything inside it.
class CozyShadowEffect : public QGraphicsEffect
{
    Q_OBJECT
    Q_PROPERTY(qreal scale READ scale WRITE setScale)
public:
    explicit CozyShadowEffect(qreal radius, QObject *parent = nullptr);

    qreal scale() const { return m_scale; }
    void setScale(qreal scale);
    void setRadius(qreal radius);

    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    qreal m_radius;
    qreal m_scale = 1;
};
