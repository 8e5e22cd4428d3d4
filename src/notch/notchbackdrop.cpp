/*
 * Paints the dark notch shape in two passes: a soft drop shadow, then the filled outline over it.
 * Collapsed, the shadow pass returns at once and the body is plain black, with no blur or
 * hairline. Both passes build the outline from the same rectangle and radii, so the hole cut in
 * the shadow matches the body that fills it. The shadow pass can also be called alone, since it
 * depends on nothing the body pass leaves behind.
 */
#include "notch/notchbackdrop.h"

#include "notch/notchshape.h"
#include "theme/behindwindowblur.h"
#include "theme/ds.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>

namespace {
// --- style
constexpr qreal kSolidMin = 0.05, kSolidMax = 0.95;
constexpr qreal kFadeStep = 0.18, kFadeMax = 0.97;
constexpr qreal kMiddleAlpha = 0.86, kBottomAlpha = 0.62;
constexpr qreal kHairlineAlpha = 0.14;
constexpr qreal kShadowAlpha = 0.35, kShadowRadius = 22, kShadowOffsetY = 10;
constexpr int kShadowRings = 11;
}

QGradientStops NotchBackdrop::stops(qreal height) const
{
    const QColor black(Qt::black);
    if (!expanded)
        return {{0, black}, {1, black}};
    // The share of the height that stays solid. With solidHeight 32 and height 320, s is 0.1 and
    // the stops fall at 0, 0.1, 0.28 and 1. The floor of 1 prevents division by zero, and the
    // clamps keep the stops ascending: at s = 0.95 the third stands at 0.97.
    const qreal s = std::min(std::max(solidHeight / std::max<qreal>(height, 1), kSolidMin), kSolidMax);
    return {{0, black},
            {s, black},
            {std::min(s + kFadeStep, kFadeMax), DS::withOpacity(black, kMiddleAlpha)},
            {1, DS::withOpacity(black, kBottomAlpha)}};
}

qreal NotchBackdrop::shadowMargin()
{
    return kShadowRadius + kShadowOffsetY;
}

qreal NotchBackdrop::shadowOffset()
{
    return kShadowOffsetY;
}

void NotchBackdrop::paint(QPainter &painter, const QRectF &rect) const
{
    paintShadow(painter, rect);
    paintBody(painter, rect);
}

void NotchBackdrop::paintShadow(QPainter &painter, const QRectF &rect) const
{
    if (!expanded)
        return;
    // A soft shadow: rings of the outline, each a little larger and fainter,
    // stacked on a layer of their own from which the outline is then cut.
    // (Cutting each ring's path out of the next is far slower to draw.)
    // The layer lies on whole device pixels of the painter's device.
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QRectF reach = rect.adjusted(-kShadowRadius - 1, 0, kShadowRadius + 1, shadowMargin() + 1);
    const QPointF deviceTopLeft = painter.deviceTransform().map(reach.topLeft());
    // Rounding down leaves a fraction that shift carries into the layer: a corner at device x 10.6
    // gives origin 10, and the rings are drawn 0.6 pixels further right.
    const QPoint origin(qFloor(deviceTopLeft.x()), qFloor(deviceTopLeft.y()));
    const QPointF shift = (QPointF(origin) - deviceTopLeft) / ratio;
    // The two spare pixels per axis make room for that fraction and for rounding of the size.
    QImage layer((reach.size() * ratio).toSize() + QSize(2, 2), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    QPainter rings(&layer);
    rings.setRenderHint(QPainter::Antialiasing);
    rings.translate(-reach.topLeft() - shift);
    const QPainterPath outline = NotchShape{topRadius, bottomRadius}.path(rect);
    rings.setPen(Qt::NoPen);
    rings.save();
    rings.translate(0, kShadowOffsetY);
    // Growth runs from 22 down to 2. Near the outline all eleven faint fills overlap, adding up to
    // about 0.30 opacity; further out fewer do, which makes the falloff.
    for (int ring = kShadowRings; ring >= 1; --ring) {
        const qreal grow = kShadowRadius * ring / kShadowRings;
        rings.fillPath(NotchShape{topRadius, bottomRadius + grow}.path(rect.adjusted(-grow, 0, grow, grow)),
                       DS::withOpacity(Qt::black, kShadowAlpha / kShadowRings));
    }
    rings.restore();
    // Clear erases whatever the fill colour. The restore above has undone the downward offset, so
    // the hole lies exactly under the body.
    rings.setCompositionMode(QPainter::CompositionMode_Clear);
    rings.fillPath(outline, Qt::black);
    rings.end();
    painter.save();
    painter.resetTransform();
    // The reset leaves the device pixel ratio in force, hence the division.
    painter.drawImage(QPointF(origin) / ratio, layer);
    painter.restore();
}

void NotchBackdrop::paintBody(QPainter &painter, const QRectF &rect) const
{
    const QPainterPath outline = NotchShape{topRadius, bottomRadius}.path(rect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (expanded)
        BehindWindowBlur::paint(painter, outline, blurredBehind);

    QLinearGradient shade(rect.topLeft(), rect.bottomLeft());
    shade.setStops(stops(rect.height()));
    painter.fillPath(outline, shade);

    if (expanded) {
        QLinearGradient hairline(rect.topLeft(), rect.bottomLeft());
        hairline.setStops({{0, Qt::transparent},
                           {0.5, Qt::transparent},
                           {1, DS::withOpacity(Qt::white, kHairlineAlpha)}});
        QPen pen(QBrush(hairline), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        painter.strokePath(outline, pen);
    }
    painter.restore();
}
