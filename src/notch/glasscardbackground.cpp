/*
 * Paints a translucent card in three layers: a dark fill, a light fill over it in the same rounded
 * shape, and a border that fades from top to bottom. A set highlight changes the border alone,
 * giving it another colour and more strength. The painter's state is put back at the end.
 */
#include "notch/glasscardbackground.h"

#include "theme/ds.h"
#include "theme/shapes.h"

#include <QLinearGradient>
#include <QPainter>

namespace {
// --- style
constexpr qreal kFillWhite = 0.055;
constexpr qreal kUnderBlack = 0.18;
constexpr qreal kBorderTop = 0.13, kBorderBottom = 0.03;
constexpr qreal kHighlightTop = 0.55, kHighlightBottom = 0.18;
constexpr qreal kBorderWidth = 1;
}

void GlassCardBackground::paint(QPainter &painter, const QRectF &rect) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = Shapes::roundedRect(rect, radius);
    painter.fillPath(shape, DS::withOpacity(Qt::black, kUnderBlack));
    painter.fillPath(shape, DS::withOpacity(Qt::white, kFillWhite));

    const QColor tint = highlight.value_or(QColor(Qt::white));
    QLinearGradient border(rect.topLeft(), rect.bottomLeft());
    // Without a highlight the border is white, going from 0.13 to 0.03; with one it takes that
    // colour, from 0.55 to 0.18.
    border.setColorAt(0, DS::withOpacity(tint, highlight ? kHighlightTop : kBorderTop));
    border.setColorAt(1, DS::withOpacity(tint, highlight ? kHighlightBottom : kBorderBottom));
    // Stroked inside the shape: half a line in from the edge.
    const qreal inset = kBorderWidth / 2;
    // A pen paints half its width to each side of the path, so a line of 1 moved in by 0.5 ends at
    // the card's edge. The radius shrinks by the same 0.5 to keep the corners parallel to the
    // fill's.
    painter.strokePath(Shapes::roundedRect(rect.adjusted(inset, inset, -inset, -inset), radius - inset),
                       QPen(QBrush(border), kBorderWidth));
    painter.restore();
}
