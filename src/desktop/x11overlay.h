#pragma once

#include <QList>
#include <QMargins>
#include <QRegion>
#include <QtGlobal>

class QWindow;

// X11 facilities for our frameless overlay windows (the notch panel, desktop
// widgets). Everything does nothing and answers false or 0 when the
// application does not run on an X server (offscreen, Wayland).
namespace X11Overlay {

// Running on an X server through Qt's xcb platform.
bool available();

// A compositing manager owns _NET_WM_CM_Sn on some screen. Without one,
// translucent windows show black where they should be clear: mask them.
bool compositorActive();

// The compositor blurs what lies behind a window where the window asks for
// it (it announces _KDE_NET_WM_BLUR_BEHIND_REGION on the root window).
bool blurBehindOffered();
// Asks for the blur behind this part of the window (logical pixels, window
// coordinates); an empty region withdraws the request.
void setBlurBehind(QWindow *window, const QRegion &region);

// The window's pixels stay where they are on the screen when the window is
// moved or resized (static bit gravity): a window that grows to the left
// never shows its old picture shifted for a frame before it repaints.
void keepContentsOnMove(QWindow *window);

// Only this part of the window (logical pixels, window coordinates) takes
// pointer input; elsewhere clicks go to the windows below. An empty region
// lets every click through.
void setInputShape(QWindow *window, const QRegion &region);
// The input region the X server holds for the window, in device pixels.
QRegion inputShape(QWindow *window);

// Asks the window manager to show the window on every virtual desktop
// (_NET_WM_DESKTOP 0xFFFFFFFF). Call before the window is first shown.
void setOnAllDesktops(QWindow *window);

// Where the window shows on the screen, the window manager's frame included
// (logical pixels), asked of the X server itself: right also while a move by
// the window manager has not yet been reported to the window. Off X, the
// frame geometry Qt knows.
QRect frameGeometry(QWindow *window);

// The frame the window manager put round the window, as it states it
// (_NET_FRAME_EXTENTS; logical pixels); none yet: null margins. Off X, the
// frame margins Qt knows.
QMargins frameExtents(QWindow *window);

// A pointer button is held down (the user is still dragging something).
bool pointerButtonDown();

// What focusedWindow() answers while the keyboard follows the pointer (the
// server's PointerRoot, as on a display without a window manager).
inline constexpr quint32 pointerRoot = 1;
// The X window that has the keyboard focus, or pointerRoot (0 when none or
// not on X).
quint32 focusedWindow();
// Gives the keyboard focus back to what had it (a window, or pointerRoot);
// 0 does nothing.
void restoreFocus(quint32 window);
// Gives the keyboard focus to our window, which the window manager does not
// manage (override-redirect): at the server's current time, so that a focus
// change the window manager made since our last event does not win.
void takeFocus(QWindow *window);
// The top-level windows of the screen, bottom to top as the X server stacks
// them (empty when not on X).
QList<quint32> stackingOrder();

// The X window id of our window (0 when not on X).
quint32 windowId(const QWindow *window);

}
