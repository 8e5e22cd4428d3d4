/*
 * Works out the window, mask and click region from the arguments alone. It keeps no state, so the
 * caller hands back the previous window for a moving frame to extend.
 */
#include "notch/notchwindowshape.h"

#include "notch/notchgeometry.h"
#include "notch/notchshape.h"

#include <QPainterPath>

namespace {
// How far a spring may carry the frame past where it settles.
constexpr int kOvershootRoom = 12;

QRect panelArea()
{
    return QRect(0, 0, int(NotchGeometry::kPanelWidth), int(NotchGeometry::kPanelHeight));
}
}

NotchWindowShape NotchWindowShape::translucent(const QRectF &shown, qreal slack)
{
    return {panelArea(), QRegion(), QRegion(shown.adjusted(-slack, -slack, slack, slack).toAlignedRect())};
}

NotchWindowShape NotchWindowShape::masked(const QRectF &shown, const QRectF &settled, bool expanded,
                                          const QRect &previousWindow, bool openingDue)
{
    QRect window = settled.toAlignedRect();
    if (openingDue) {
        window = panelArea();
    } else if (shown != settled) {
        // Room for the spring at the sides and below: a frame settling at 300 × 100 gets 324 ×
        // 112, before the unions and the cut to the panel area.
        window = window.adjusted(-kOvershootRoom, 0, kOvershootRoom, kOvershootRoom)
                     .united(shown.toAlignedRect())
                     .united(previousWindow)
                     .intersected(panelArea());
    }
    const QPainterPath outline =
        NotchShape{NotchGeometry::kEar, NotchGeometry::bottomRadius(expanded, shown)}.path(shown);
    // The region counts from the window's corner, so the outline is shifted by it, then cut to the
    // window's size.
    const QRegion cut =
        QRegion(outline.translated(-window.topLeft()).toFillPolygon().toPolygon()) & QRect(QPoint(), window.size());
    return {window, cut, cut};
}
