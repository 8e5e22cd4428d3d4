/*
 * Turns a slot index or a saved corner into the bottom-left corner a window opens at, going
 * through ScreenPlacement on the frame above that corner.
 */
#include "widgets/widgetplacement.h"

#include "desktop/screenplacement.h"

namespace {
// --- style
constexpr int kFromRight = 330;
constexpr int kFromTop = 240;
constexpr int kSlotStep = 210;
}

namespace WidgetPlacement {

QPoint defaultBottomLeft(const QRect &available, int index)
{
    // An area 1920 wide at 0,0 puts index 1 at x 1590, y 450.
    return {available.x() + available.width() - kFromRight, available.y() + kFromTop + kSlotStep * index};
}

QPoint defaultBottomLeft(const QRect &available, int index, const QSize &size)
{
    return visibleBottomLeft(defaultBottomLeft(available, index), size, {available});
}

QPoint visibleBottomLeft(const QPoint &saved, const QSize &size, const QList<QRect> &screens)
{
    const QRect frame(QPoint(saved.x(), saved.y() - size.height()), size);
    const QRect shown = ScreenPlacement::visibleFrame(frame, screens);
    // QRect::bottom() is one less than top plus height.
    return {shown.left(), shown.bottom() + 1};
}

}
