#include "notch/notchbackdrop.h"

#include "notch/notchshape.h"
#include "theme/ds.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
// --- style
constexpr qreal kBlurAlpha = 0.78;        // stand-in for the heads-up glass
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

void BehindWindowBlur::paint(QPainter &painter, const QPainterPath &area, qreal opacity)
{
    if (opacity <= 0)
        return;
    painter.fillPath(area, DS::withOpacity(DS::notchTint(), kBlurAlpha * opacity));
}

void NotchBackdrop::paint(QPainter &painter, const QRectF &rect) const
{
    const QPainterPath outline = NotchShape{topRadius, bottomRadius}.path(rect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    if (expanded) {
        // A soft shadow: rings of the outline, each a little larger and fainter.
        painter.save();
        painter.translate(0, kShadowOffsetY);
        painter.setPen(Qt::NoPen);
        for (int ring = kShadowRings; ring >= 1; --ring) {
            const qreal grow = kShadowRadius * ring / kShadowRings;
            const QPainterPath halo = NotchShape{topRadius, bottomRadius + grow}.path(
                rect.adjusted(-grow, 0, grow, grow));
            painter.fillPath(halo.subtracted(outline.translated(0, -kShadowOffsetY)),
                             DS::withOpacity(Qt::black, kShadowAlpha / kShadowRings));
        }
        painter.restore();
        BehindWindowBlur::paint(painter, outline);
    }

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
