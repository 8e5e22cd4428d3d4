#pragma once

#include <QGraphicsEffect>
#include <QImage>
#include <QMarginsF>

// The soft shadow under a card (black at 4 %, blur 12, 4 px down), and the
// card's scale about its centre (the hover lift), applied to the card and
// everything inside it. A lifted card never keeps a stale picture of itself:
// a repaint of any part of it, such as a child that changed, repaints it
// whole, since what changed lands scaled outside the part that was marked.
class CozyShadowEffect : public QGraphicsEffect
{
    Q_OBJECT
    Q_PROPERTY(qreal scale READ scale WRITE setScale)
public:
    explicit CozyShadowEffect(qreal radius, QObject *parent = nullptr);

    qreal scale() const { return m_scale; }
    void setScale(qreal scale);
    // The shadowed shape inside the card's rectangle, for a card whose face
    // does not fill its widget.
    void setShadowMargins(const QMarginsF &margins) { m_shadowMargins = margins; }

    QRectF boundingRectFor(const QRectF &rect) const override;

    // The shadow of a card of this size drawn at a device pixel ratio, from
    // the images shared by every card (painted on first use), and where it
    // goes relative to the card's top-left corner.
    static QImage shadowImage(QSizeF card, qreal radius, qreal devicePixelRatio);
    static QPointF shadowOffset();
    // How far the shadow reaches beyond the card on each side.
    static QMarginsF shadowReach();

protected:
    void draw(QPainter *painter) override;

private:
    // The shadow of a card of this size, drawn once and reused while the
    // size stays: every repaint inside a card passes through draw().
    const QImage &shadowFor(QSizeF card, qreal devicePixelRatio);

    qreal m_radius;
    qreal m_scale = 1;
    // A repaint of the whole lifted card is on its way.
    bool m_renewing = false;
    QMarginsF m_shadowMargins;
    QImage m_shadow;
    QSizeF m_shadowCard;
};

// A soft shadow of black at opacity under a rounded rectangle (continuous
// corners), blurred over blur pixels and moved offsetY down, painted as
// stacked translucent layers for views that draw their own shadow.
void paintSoftShadow(QPainter &painter, const QRectF &shape, qreal radius, qreal blur, qreal offsetY, qreal opacity,
                     int layers = 6);
