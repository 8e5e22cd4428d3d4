#include "theme/shapes.h"

#include <algorithm>

namespace {
// Where the corner curve leaves the straight edge, in radii from the corner.
constexpr qreal kReach = 1.52866483;
}

namespace Shapes {
QPainterPath roundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    if (rect.isEmpty())
        return path;
    const qreal halfSide = std::min(rect.width(), rect.height()) / 2;
    radius = std::max<qreal>(0, radius);
    if (radius == 0) {
        path.addRect(rect);
        return path;
    }
    if (radius * kReach > halfSide) {
        // No room for the eased corner: fall back to a circular one.
        path.addRoundedRect(rect, std::min(radius, halfSide), std::min(radius, halfSide));
        return path;
    }
    const qreal r = radius;
    const qreal l = rect.left(), t = rect.top(), rt = rect.right(), b = rect.bottom();
    // One corner as offsets (along edge a, across edge c) from the corner point.
    auto corner = [&](QPointF origin, QPointF alongIn, QPointF alongOut) {
        // alongIn points from the corner back along the incoming edge,
        // alongOut along the outgoing edge.
        auto at = [&](qreal in, qreal out) { return origin + alongIn * (in * r) + alongOut * (out * r); };
        path.lineTo(at(kReach, 0));
        path.cubicTo(at(1.08849296, 0), at(0.86840694, 0), at(0.63149399, 0.07491100));
        path.cubicTo(at(0.37282392, 0.16905899), at(0.16905899, 0.37282392), at(0.07491100, 0.63149399));
        path.cubicTo(at(0, 0.86840694), at(0, 1.08849296), at(0, kReach));
    };
    path.moveTo(l + kReach * r, t);
    corner({rt, t}, {-1, 0}, {0, 1});
    corner({rt, b}, {0, -1}, {-1, 0});
    corner({l, b}, {1, 0}, {0, -1});
    corner({l, t}, {0, 1}, {1, 0});
    path.closeSubpath();
    return path;
}

QPainterPath capsule(const QRectF &rect)
{
    QPainterPath path;
    if (rect.isEmpty())
        return path;
    const qreal r = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, r, r);
    return path;
}
}
