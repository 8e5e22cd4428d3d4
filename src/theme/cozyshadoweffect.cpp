#include "theme/cozyshadoweffect.h"

#include "theme/shapes.h"

#include <QPainter>

namespace {
constexpr qreal kBlur = 12;
constexpr qreal kOffsetY = 4;
constexpr qreal kOpacity = 0.04;
constexpr int kLayers = 6;
}

CozyShadowEffect::CozyShadowEffect(qreal radius, QObject *parent)
    : QGraphicsEffect(parent), m_radius(radius)
{
}

void CozyShadowEffect::setScale(qreal scale)
{
    if (qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    updateBoundingRect();
    update();
}

void CozyShadowEffect::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

QRectF CozyShadowEffect::boundingRectFor(const QRectF &rect) const
{
    const qreal grow = std::max(rect.width(), rect.height()) * std::max<qreal>(0, m_scale - 1) / 2 + 1;
    return rect.adjusted(-kBlur - grow, -kBlur - grow, kBlur + grow, kBlur + kOffsetY + grow);
}

void CozyShadowEffect::draw(QPainter *painter)
{
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    const QRectF card = sourceBoundingRect(Qt::LogicalCoordinates);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPointF centre = card.center();
    painter->translate(centre);
    painter->scale(m_scale, m_scale);
    painter->translate(-centre);

    // A blurred shadow approximated by stacked, widening translucent shapes.
    painter->setPen(Qt::NoPen);
    const QRectF shadow = card.translated(0, kOffsetY);
    for (int i = 0; i < kLayers; ++i) {
        const qreal spread = -kBlur / 2 + kBlur * (i + 0.5) / kLayers;
        painter->setBrush(QColor::fromRgbF(0, 0, 0, float(kOpacity / kLayers)));
        painter->drawPath(Shapes::roundedRect(shadow.adjusted(-spread, -spread, spread, spread),
                                              m_radius + spread));
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform, !qFuzzyCompare(m_scale, 1.0));
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}
