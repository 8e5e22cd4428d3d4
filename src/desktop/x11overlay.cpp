/*
 * Talks to the X server directly through xcb about blur, input shape, focus, stacking and frames
 * of windows. The public functions keep no state: they fetch the connection on each call and,
 * without one, do nothing or give a neutral answer or Qt's own. Requests that expect no reply are
 * flushed, as they could otherwise sit in xcb's buffer. Queries wait for the server, so each costs
 * at least one round trip, and a missing reply is treated as nothing known.
 */
#include "desktop/x11overlay.h"

#include "desktop/xcbconnection.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Xcb::Reply;

using Xcb::connection;

// Looks the name up without creating it (the 1 is only_if_exists). XCB_ATOM_NONE means that no
// client has interned the name, or that the request failed.
xcb_atom_t atom(xcb_connection_t *c, const QByteArray &name)
{
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, name.size(), name.constData()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

const QByteArray kBlurRegion = QByteArrayLiteral("_KDE_NET_WM_BLUR_BEHIND_REGION");

// The root of the first screen, whichever screen a window is on.
xcb_window_t rootWindow(xcb_connection_t *c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

} // namespace

namespace X11Overlay {

bool available()
{
    return connection() != nullptr;
}

bool compositorActive()
{
    xcb_connection_t *c = connection();
    if (!c)
        return false;
    const int screens = xcb_setup_roots_length(xcb_get_setup(c));
    for (int n = 0; n < screens; ++n) {
        // Each screen has its own selection: _NET_WM_CM_S0 for screen 0, _NET_WM_CM_S1 for screen
        // 1. One owner on any of them is enough.
        const xcb_atom_t selection = atom(c, "_NET_WM_CM_S" + QByteArray::number(n));
        if (selection == XCB_ATOM_NONE)
            continue; // nobody ever named it, so nobody owns it
        Reply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
        if (owner && owner->owner != XCB_WINDOW_NONE)
            return true;
    }
    return false;
}

bool blurBehindOffered()
{
    xcb_connection_t *c = connection();
    // A root property can outlive the program that set it, so the announcement counts only while a
    // compositor runs.
    if (!c || !compositorActive())
        return false;
    const xcb_atom_t blur = atom(c, kBlurRegion);
    if (blur == XCB_ATOM_NONE)
        return false; // nobody ever named it
    Reply<xcb_list_properties_reply_t> list(
        xcb_list_properties_reply(c, xcb_list_properties(c, rootWindow(c)), nullptr));
    if (!list)
        return false;
    const xcb_atom_t *atoms = xcb_list_properties_atoms(list.get());
    const int count = xcb_list_properties_atoms_length(list.get());
    // Only the presence of the property matters; its value is not read.
    return std::find(atoms, atoms + count, blur) != atoms + count;
}

void setBlurBehind(QWindow *window, const QRegion &region)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    if (region.isEmpty()) {
        // If the atom does not exist, no window can carry the property and there is nothing to
        // delete.
        const xcb_atom_t blur = atom(c, kBlurRegion);
        if (blur != XCB_ATOM_NONE)
            xcb_delete_property(c, id, blur);
        xcb_flush(c);
        return;
    }
    // Here the atom is created if need be (only_if_exists is 0), because the property is about to
    // be written under it.
    Reply<xcb_intern_atom_reply_t> blur(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, kBlurRegion.size(), kBlurRegion.constData()), nullptr));
    if (!blur)
        return;
    const qreal scale = window->devicePixelRatio();
    std::vector<quint32> values;
    for (const QRect &r : region) {
        // Rounded outwards so that no partly covered device pixel is lost: at scale 1.5, logical
        // columns 1 to 3 run from 1.5 to 6 and become device columns 1 to 5.
        const QRect device(QPoint(qFloor(r.left() * scale), qFloor(r.top() * scale)),
                           QPoint(qCeil((r.right() + 1) * scale) - 1, qCeil((r.bottom() + 1) * scale) - 1));
        values.insert(values.end(), {quint32(device.x()), quint32(device.y()), quint32(device.width()),
                                     quint32(device.height())});
    }
    // The length counts 32-bit items, not bytes: two rectangles of x, y, width and height make 8.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, blur->atom, XCB_ATOM_CARDINAL, 32, quint32(values.size()),
                        values.data());
    xcb_flush(c);
}

void keepContentsOnMove(QWindow *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return;
    // xcb reads one value for each bit set in the mask; with a single bit, this one integer is the
    // whole list.
    const quint32 gravity = XCB_GRAVITY_STATIC;
    xcb_change_window_attributes(c, xcb_window_t(window->winId()), XCB_CW_BIT_GRAVITY, &gravity);
    xcb_flush(c);
}

void setInputShape(QWindow *window, const QRegion &region)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return;
    const qreal scale = window->devicePixelRatio();
    std::vector<xcb_rectangle_t> rects;
    // Clipping to the window also keeps a huge region from wrapping round in the 16-bit fields of
    // xcb_rectangle_t.
    for (const QRect &r : region & QRect(QPoint(), window->size())) {
        const QRect device(QPoint(qFloor(r.left() * scale), qFloor(r.top() * scale)),
                           QPoint(qCeil((r.right() + 1) * scale) - 1, qCeil((r.bottom() + 1) * scale) - 1));
        rects.push_back({qint16(device.x()), qint16(device.y()), quint16(device.width()), quint16(device.height())});
    }
    // Unsorted, because rounding outwards can make neighbours overlap: at scale 1.5, separate
    // rectangles for columns 0 and 1 become 0 to 1 and 1 to 2. The new list replaces the old
    // shape, so an empty one leaves no input area at all.
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                         xcb_window_t(window->winId()), 0, 0, quint32(rects.size()), rects.data());
    xcb_flush(c);
}

QRegion inputShape(QWindow *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return {};
    Reply<xcb_shape_get_rectangles_reply_t> reply(xcb_shape_get_rectangles_reply(
        c, xcb_shape_get_rectangles(c, xcb_window_t(window->winId()), XCB_SHAPE_SK_INPUT), nullptr));
    // To the caller a failed request looks the same as an empty shape.
    if (!reply)
        return {};
    QRegion region;
    const xcb_rectangle_t *rects = xcb_shape_get_rectangles_rectangles(reply.get());
    const int count = xcb_shape_get_rectangles_rectangles_length(reply.get());
    for (int i = 0; i < count; ++i)
        region += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    return region;
}

// Window managers read this property when the window is mapped; for one already shown they expect
// a client message instead, hence the order of calls the header asks for.
void setOnAllDesktops(QWindow *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return;
    const QByteArray name("_NET_WM_DESKTOP");
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, name.size(), name.constData()), nullptr));
    if (!reply)
        return;
    const quint32 allDesktops = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), reply->atom, XCB_ATOM_CARDINAL, 32,
                        1, &allDesktops);
    xcb_flush(c);
}

QRect frameGeometry(QWindow *window)
{
    xcb_connection_t *c = connection();
    // handle() is tested first because winId() would create the native window as a side effect.
    if (!c || !window || !window->handle())
        return window ? window->frameGeometry() : QRect();
    // The outermost ancestor below the root is the frame (the window itself
    // when no window manager reparented it).
    xcb_window_t outer = xcb_window_t(window->winId());
    // Climbs one parent per round trip. A window inside a holder inside a frame takes three
    // queries: the third finds the root as the frame's parent and stops with outer at the frame.
    for (;;) {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, outer), nullptr));
        if (!tree)
            return window->frameGeometry();
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            break;
        outer = tree->parent;
    }
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, outer), nullptr));
    if (!geometry)
        return window->frameGeometry();
    const qreal scale = window->devicePixelRatio();
    // X sizes leave out the border, while x and y give its outer corner: width 296 with border 2
    // is 300 device pixels, or 200 logical ones at scale 1.5.
    const int border = 2 * geometry->border_width;
    return QRect(qRound(geometry->x / scale), qRound(geometry->y / scale), qRound((geometry->width + border) / scale),
                 qRound((geometry->height + border) / scale));
}

QMargins frameExtents(QWindow *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window || !window->handle())
        return window ? window->frameMargins() : QMargins();
    const xcb_atom_t extents = atom(c, QByteArrayLiteral("_NET_FRAME_EXTENTS"));
    if (extents == XCB_ATOM_NONE)
        return {};
    // The length 4 is in 32-bit units, one for each extent; the check below asks for the same
    // amount in bytes, 16.
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(window->winId()), extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 16)
        return {};
    const auto *v = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    // QMargins takes left, top, right, bottom, so v[2] goes second. Rounding up avoids stating the
    // frame too small: 3, 3, 45, 3 at scale 2 gives left 2, top 23, right 2, bottom 2.
    const qreal scale = window->devicePixelRatio();
    // left, right, top, bottom
    return QMargins(qCeil(v[0] / scale), qCeil(v[2] / scale), qCeil(v[1] / scale), qCeil(v[3] / scale));
}

bool pointerButtonDown()
{
    xcb_connection_t *c = connection();
    if (!c)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr));
    // Buttons 4 and 5 are the wheel on X and do not count as holding something.
    constexpr quint16 buttons = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 | XCB_KEY_BUT_MASK_BUTTON_3;
    return pointer && (pointer->mask & buttons);
}

quint32 focusedWindow()
{
    xcb_connection_t *c = connection();
    if (!c)
        return 0;
    Reply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!reply || reply->focus == XCB_WINDOW_NONE)
        return 0;
    // The server's value is handed on as it is, so the header's constant must equal it; otherwise
    // the build stops here.
    static_assert(pointerRoot == XCB_INPUT_FOCUS_POINTER_ROOT);
    return reply->focus;
}

void takeFocus(QWindow *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return;
    // The checked request waits until the server has dealt with it, and an error, such as for a
    // window not yet viewable, is collected here instead of turning up in the event queue.
    Reply<xcb_generic_error_t> error(xcb_request_check(
        c, xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_PARENT, xcb_window_t(window->winId()), XCB_CURRENT_TIME)));
}

QList<quint32> stackingOrder()
{
    xcb_connection_t *c = connection();
    if (!c)
        return {};
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, rootWindow(c)), nullptr));
    if (!tree)
        return {};
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    // Copied, because children points into the reply, which does not outlast this function.
    return QList<quint32>(children, children + xcb_query_tree_children_length(tree.get()));
}

quint32 windowId(const QWindow *window)
{
    return connection() && window && window->handle() ? quint32(window->winId()) : 0;
}

void restoreFocus(quint32 window)
{
    xcb_connection_t *c = connection();
    if (!c || window == 0)
        return;
    // The window may have gone away or been unmapped meanwhile: the error
    // is taken here so that it is not reported as the program's fault.
    const quint8 revertTo = window == pointerRoot ? XCB_INPUT_FOCUS_POINTER_ROOT : XCB_INPUT_FOCUS_PARENT;
    // revertTo tells the server where the focus goes if this window later stops being viewable: to
    // its parent, or back to the pointer root.
    Reply<xcb_generic_error_t> error(
        xcb_request_check(c, xcb_set_input_focus_checked(c, revertTo, window, XCB_CURRENT_TIME)));
}

}
