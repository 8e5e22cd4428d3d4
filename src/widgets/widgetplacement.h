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

// A saved corner moved onto the nearest screen when a window of size there
// would show too little of itself on any of them (a monitor was unplugged).
// screens are the screens' available areas; none: the point as saved.
QPoint visibleBottomLeft(const QPoint &saved, const QSize &size, const QList<QRect> &screens);

}
