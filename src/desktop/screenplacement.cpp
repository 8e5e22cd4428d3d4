/*
 * Works out where windows go by arithmetic on the rectangles passed in, keeping no state.
 * visibleFrame picks a screen by overlap, then by distance, while firstGeometry centres a new
 * window. Both end in clampedInto, which moves a rectangle but does not resize it.
 */
#include "desktop/screenplacement.h"

#include <QRegion>

#include <algorithm>
#include <limits>

namespace {
// Zero inside the rectangle, otherwise the squared gap to its nearest edge pixel, multiplied in 64
// bits so that large gaps do not overflow.
qint64 distanceSquared(const QPoint &p, const QRect &r)
{
    const qint64 dx = p.x() < r.left() ? r.left() - p.x() : (p.x() > r.right() ? p.x() - r.right() : 0);
    const qint64 dy = p.y() < r.top() ? r.top() - p.y() : (p.y() > r.bottom() ? p.y() - r.bottom() : 0);
    return dx * dx + dy * dy;
}

// Moves frame into area as far as it goes; a larger frame keeps its
// top-left corner inside.
QRect clampedInto(const QRect &frame, const QRect &area)
{
    // right() is the last pixel inside, hence the + 1: in an area from 0 to 1919 a frame 400 wide
    // starts at 1520 at most. The inner max keeps the upper bound from falling below the lower
    // one, which std::clamp forbids.
    const int left = std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - frame.width()));
    const int top = std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height()));
    return QRect(QPoint(left, top), frame.size());
}
}

namespace ScreenPlacement {

QRect visibleFrame(const QRect &frame, const QList<QRect> &screens)
{
    QRegion hidden(frame);
    const QRect *target = nullptr;
    qint64 mostShown = 0;
    for (const QRect &screen : screens) {
        hidden -= screen;
        const QRect shown = screen & frame;
        const qint64 area = qint64(shown.width()) * shown.height();
        // Strictly greater, so the earlier screen wins a tie.
        if (area > mostShown) {
            mostShown = area;
            target = &screen;
        }
    }
    if (screens.isEmpty() || hidden.isEmpty())
        return frame;
    if (!target) {
        qint64 best = std::numeric_limits<qint64>::max();
        for (const QRect &screen : screens) {
            if (const qint64 d = distanceSquared(frame.center(), screen); d < best) {
                best = d;
                target = &screen;
            }
        }
    }
    return clampedInto(frame, *target);
}

QRect firstGeometry(const QSize &preferred, const QSize &minimum, const QRect &available, const QMargins &frame)
{
    const QSize room = available.size().shrunkBy(frame);
    // The minimum is applied last and so wins: preferred 600, room 480 and minimum 500 give 500.
    const QSize size = preferred.boundedTo(room).expandedTo(minimum);
    const QSize outer = size.grownBy(frame);
    const QPoint centred(available.left() + (available.width() - outer.width()) / 2,
                         available.top() + (available.height() - outer.height()) / 2);
    const QRect placed = clampedInto(QRect(centred, outer), available);
    return placed.marginsRemoved(frame);
}

}
