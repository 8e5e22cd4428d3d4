#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

// Where our windows open on the screens (logical pixels, y down). Frames
// are what the screen shows of a window: its content and the window
// manager's frame around it.
namespace ScreenPlacement {

// Where a frame opens: as given when the screens show all of it (also
// across two side by side), otherwise moved wholly onto the screen that
// shows most of it, or onto the nearest one when none shows any (a monitor
// was unplugged or is smaller). A frame larger than that screen keeps its
// top-left corner on it, where a title bar is. screens are the screens'
// available areas; none: the frame as given.
QRect visibleFrame(const QRect &frame, const QList<QRect> &screens);

// The first content geometry of a window that would be `preferred` big: as
// big, or as big as the available area leaves room for with the window
// manager's frame around it, whichever is smaller, but never below minimum;
// its frame centred in the available area (and, when even the minimum does
// not fit, with the frame's top-left corner in it).
QRect firstGeometry(const QSize &preferred, const QSize &minimum, const QRect &available,
                    const QMargins &frame = {});

}
