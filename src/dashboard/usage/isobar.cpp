/*
 * Draws one bar as an isometric block with QPainter. The paint method takes three polygons from
 * faces and five colours from colours, moves the painter to the frame's corner and fills the faces
 * before it strokes an outline. The class keeps no state between calls.
 */
#include "dashboard/usage/isobar.h"

#include "theme/ds.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
// --- style
constexpr qreal kMaxDepth = 22;
constexpr qreal kRise = 0.55;            // t = kRise × d
constexpr qreal kHighlightOutline = 1;
constexpr qreal kPlainOutline = 0.8;
constexpr qreal kPlainOutlineOpacity = 0.9;

QPainterPath pathOf(const QPolygonF &polygon)
{
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    path.setFillRule(Qt::WindingFill);
    return path;
}
} // namespace

IsoBar::Faces IsoBar::faces(const QSizeF &size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    // A bar 30 wide gives d = 15 and t = 8.25. From a width of 44 on, d stays 22 and t 12.1, so
    // the top face stops growing at 24.2.
    const qreal d = std::min(kMaxDepth, w / 2);
    const qreal t = kRise * d;
    Faces f;
    f.left = QPolygonF({QPointF(0, t), QPointF(w / 2, 2 * t), QPointF(w / 2, h), QPointF(0, h - t)});
    f.right = QPolygonF({QPointF(w / 2, 2 * t), QPointF(w, t), QPointF(w, h - t), QPointF(w / 2, h)});
    f.top = QPolygonF({QPointF(0, t), QPointF(w / 2, 0), QPointF(w, t), QPointF(w / 2, 2 * t)});
    return f;
}

IsoBar::Colours IsoBar::colours(bool highlight)
{
    if (highlight)
        return {DS::fromRgb(0xFFC79E), DS::brand(), DS::fromRgb(0xFDB48A), DS::brandDeep(), DS::fromRgb(0xFF9A5C)};
    return {DS::fromRgb(0xF1EBE4), DS::fromRgb(0xF8F4EF), DS::fromRgb(0xEAE2D9), DS::fromRgb(0xF3EDE6),
            DS::fromRgb(0xE6DDD3)};
}

void IsoBar::paint(QPainter &painter, const QRectF &frame, bool highlight)
{
    const Faces f = faces(frame.size());
    const Colours c = colours(highlight);
    // The translation, clip, pen and brush set below must not outlast this bar: MonthlyPlot paints
    // its bars in a loop with one painter, and leftover offsets would add up.
    painter.save();
    painter.translate(frame.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    // The faces of a bar lower than its top face reach below its foot: the
    // bar's own frame (and room for the outline above it) bounds the drawing,
    // so a stub never runs into the month labels.
    painter.setClipRect(QRectF(-kHighlightOutline, -kHighlightOutline, frame.width() + 2 * kHighlightOutline,
                               frame.height() + kHighlightOutline),
                        Qt::IntersectClip);
    const QPainterPath left = pathOf(f.left);
    const QPainterPath right = pathOf(f.right);
    const QPainterPath top = pathOf(f.top);
    const auto sideFill = [&](const QColor &upper, const QColor &lower) {
        // Both sides share one span from the frame's top to its foot, in the translated
        // coordinates, so their shades run down at the same pace.
        QLinearGradient gradient(QPointF(0, 0), QPointF(0, frame.height()));
        gradient.setColorAt(0, upper);
        gradient.setColorAt(1, lower);
        return gradient;
    };
    painter.fillPath(left, sideFill(c.leftTop, c.leftBottom));
    painter.fillPath(right, sideFill(c.rightTop, c.rightBottom));
    painter.fillPath(top, c.top);
    painter.setBrush(Qt::NoBrush);
    // A highlighted bar gets its line around the diamond alone. A plain one strokes the two sides,
    // whose upper edges are also the diamond's front edges, and leaves its back edges bare.
    if (highlight) {
        painter.setPen(QPen(DS::brand(), kHighlightOutline));
        painter.drawPath(top);
    } else {
        painter.setPen(QPen(DS::withOpacity(Qt::white, kPlainOutlineOpacity), kPlainOutline));
        painter.drawPath(left);
        painter.drawPath(right);
    }
    painter.restore();
}
