#include "theme/cozyshadoweffect.h"

#include "theme/shapes.h"

#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

#include <utility>

namespace {
// --- style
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

QRectF CozyShadowEffect::boundingRectFor(const QRectF &rect) const
{
    const qreal grow = std::max(rect.width(), rect.height()) * std::max<qreal>(0, m_scale - 1) / 2 + 1;
    return rect.adjusted(-kBlur - grow, -kBlur - grow, kBlur + grow, kBlur + kOffsetY + grow);
}

namespace {
// Shadows drawn so far, shared by every card: a page built again, or cards of
// one size side by side, reuse the image instead of painting it again.
struct ShadowKey
{
    QSizeF card;
    qreal radius;
    qreal ratio;
    bool operator==(const ShadowKey &) const = default;
};

QImage paintedShadow(const ShadowKey &key)
{
    static QList<std::pair<ShadowKey, QImage>> painted;
    for (const auto &[known, image] : std::as_const(painted)) {
        if (known == key)
            return image;
    }
    const QRectF area = QRectF(QPointF(), key.card).adjusted(-kBlur, -kBlur, kBlur, kBlur + kOffsetY);
    QImage shadow((area.size() * key.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(key.ratio);
    shadow.fill(Qt::transparent);
    QPainter painter(&shadow);
    painter.translate(-area.topLeft());
    paintSoftShadow(painter, QRectF(QPointF(), key.card), key.radius, kBlur, kOffsetY, kOpacity, kLayers);
    painter.end();
    constexpr qsizetype kKept = 48; // a few pages' worth of card sizes
    if (painted.size() >= kKept)
        painted.removeFirst();
    painted.append({key, shadow});
    return shadow;
}
} // namespace

QImage CozyShadowEffect::shadowImage(QSizeF card, qreal radius, qreal devicePixelRatio)
{
    return paintedShadow(ShadowKey{card, radius, devicePixelRatio});
}

QPointF CozyShadowEffect::shadowOffset() { return {-kBlur, -kBlur}; }

QMarginsF CozyShadowEffect::shadowReach() { return {kBlur, kBlur, kBlur, kBlur + kOffsetY}; }

const QImage &CozyShadowEffect::shadowFor(QSizeF card, qreal devicePixelRatio)
{
    if (!m_shadow.isNull() && m_shadowCard == card && qFuzzyCompare(m_shadow.devicePixelRatio(), devicePixelRatio))
        return m_shadow;
    m_shadow = paintedShadow(ShadowKey{card, m_radius, devicePixelRatio});
    m_shadowCard = card;
    return m_shadow;
}

namespace {
// The part of a card the repaint exposes, in the card's coordinates (all of
// it when the painter says nothing): a tall card in a scrolled page repaints
// only what shows.
QRegion exposedPart(const QPainter &painter, const QRect &card)
{
    const QPaintEngine *engine = painter.paintEngine();
    if (!engine || engine->systemClip().isEmpty())
        return card;
    bool invertible = false;
    const QTransform toCard = painter.deviceTransform().inverted(&invertible);
    if (!invertible)
        return card;
    constexpr int kSlack = 2; // rounding of the scaled edges
    const QRect exposed =
        toCard.mapRect(QRectF(engine->systemClip().boundingRect())).toAlignedRect().adjusted(-kSlack, -kSlack, kSlack, kSlack);
    return exposed.intersected(card);
}
} // namespace

void CozyShadowEffect::draw(QPainter *painter)
{
    const QRectF card = sourceBoundingRect(Qt::LogicalCoordinates);
    if (card.isEmpty())
        return;
    const bool scaled = !qFuzzyCompare(m_scale, 1.0);

    painter->save();
    const QPointF centre = card.center();
    painter->translate(centre);
    painter->scale(m_scale, m_scale);
    painter->translate(-centre);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, scaled);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QRectF face = card.marginsRemoved(m_shadowMargins);
    painter->drawImage(face.topLeft() + shadowOffset(), shadowFor(face.size(), ratio));
    if (!scaled) {
        // Unscaled, the card paints straight onto the target: no pixmap of
        // the whole card on every repaint inside it.
        painter->restore();
        drawSource(painter);
        return;
    }
    // Scaled, the card paints its current content through the scaled
    // painter: drawn at the target's resolution, never a cached bitmap of an
    // earlier state stretched over it.
    auto *widget = qobject_cast<QWidget *>(parent());
    if (widget) {
        const QRegion exposed = exposedPart(*painter, widget->rect());
        // render() puts the top-left of the part it draws at the offset.
        widget->render(painter, card.topLeft().toPoint() + exposed.boundingRect().topLeft(), exposed,
                       QWidget::DrawChildren);
        // A part marked for repaint (a child that changed, at its place in
        // the unscaled card) shows scaled elsewhere: repaint the whole card
        // once more, so nothing of the old picture stays around it.
        const bool renewed = std::exchange(m_renewing, false);
        if (!renewed && exposed != QRegion(widget->rect())) {
            m_renewing = true;
            update();
        }
    }
    painter->restore();
}

void paintSoftShadow(QPainter &painter, const QRectF &shape, qreal radius, qreal blur, qreal offsetY, qreal opacity,
                     int layers)
{
    // A blurred shadow approximated by stacked, widening translucent shapes.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF shadow = shape.translated(0, offsetY);
    for (int i = 0; i < layers; ++i) {
        const qreal spread = -blur / 2 + blur * (i + 0.5) / layers;
        painter.setBrush(QColor::fromRgbF(0, 0, 0, float(opacity / layers)));
        painter.drawPath(Shapes::roundedRect(shadow.adjusted(-spread, -spread, spread, spread), radius + spread));
    }
    painter.restore();
}
