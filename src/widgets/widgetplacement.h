#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where desktop widgets go. Points are a window's bottom-left corner in
// screen coordinates (y grows downwards).
namespace WidgetPlacement {

// The default slot of the widget at index in the pinned list: down the
// right-hand side of the screen's available area.
QPoint defaultBottomLeft(const QRect &available, int index);

// Where a window of size opens in the default slot at index: at the slot's
// corner when the available area shows all of it there, otherwise moved
// wholly onto it (a tall window below the top edge, a low slot above the
// bottom), as a saved place is.
QPoint defaultBottomLeft(const QRect &available, int index, const QSize &size);

// Where a window of size saved at this corner opens: as saved when the screens
// show all of it, otherwise moved wholly onto the screen that shows most of it,
// or the nearest one (a monitor was unplugged or is smaller). The saved corner
// itself is the caller's to keep. screens are the screens' available areas;
// none: the point as saved.
QPoint visibleBottomLeft(const QPoint &saved, const QSize &size, const QList<QRect> &screens);

}
