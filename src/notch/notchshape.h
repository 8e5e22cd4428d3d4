#pragma once

#include <QPainterPath>
#include <QRectF>

// The outline of the notch panel: the top edge runs along the whole width of
// the rectangle and flares into it with two concave ears of topRadius; below
// the ears the sides are inset by topRadius and the lower corners are rounded
// by bottomRadius. The radii are used as given, never fitted to the rectangle.
struct NotchShape {
    qreal topRadius = 0;
    qreal bottomRadius = 0;

    QPainterPath path(const QRectF &rect) const;
};
