#pragma once

#include <QPainterPath>
#include <QRectF>

// Rounded rectangles with continuous corners: the curve eases into the
// straight edge instead of meeting it at a circle's tangent point.
namespace Shapes {
QPainterPath roundedRect(const QRectF &rect, qreal radius);
QPainterPath capsule(const QRectF &rect);
}
