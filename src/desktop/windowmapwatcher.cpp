#include "desktop/windowmapwatcher.h"

#include "desktop/xcbconnection.h"

#include <xcb/xcb.h>

WindowMapWatcher::WindowMapWatcher(QObject *parent)
    : QObject(parent)
{
    xcb_connection_t *c = Xcb::connection();
    if (!c)
        return;
    for (auto roots = xcb_setup_roots_iterator(xcb_get_setup(c)); roots.rem; xcb_screen_next(&roots)) {
        Xcb::Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, roots.data->root), nullptr));
        if (!attributes)
            continue;
        if (!(attributes->your_event_mask & XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY)) {
            const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
            xcb_change_window_attributes(c, roots.data->root, XCB_CW_EVENT_MASK, &mask);
            m_ours = true;
        }
        m_roots.append(roots.data->root);
    }
    xcb_flush(c);
    if (!m_roots.isEmpty())
        qApp->installNativeEventFilter(this);
}

WindowMapWatcher::~WindowMapWatcher()
{
    if (!m_roots.isEmpty() && qApp)
        qApp->removeNativeEventFilter(this);
}

bool WindowMapWatcher::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const quint8 type = event->response_type & 0x7f;
    switch (type) {
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY:
    case XCB_CONFIGURE_NOTIFY:
    case XCB_CREATE_NOTIFY:
    case XCB_DESTROY_NOTIFY:
    case XCB_REPARENT_NOTIFY:
    case XCB_GRAVITY_NOTIFY:
    case XCB_CIRCULATE_NOTIFY:
        break;
    default:
        return false;
    }
    // Each of these starts with the window told (the root, for a child's
    // change) and then the window that changed.
    const auto *map = static_cast<const xcb_map_notify_event_t *>(message);
    if (!m_roots.contains(map->event) || map->window == map->event)
        return false; // the root's own change, which Qt follows
    if (type == XCB_MAP_NOTIFY && !map->override_redirect)
        emit mapped(map->window);
    // Selected by us alone: Qt takes a root's configure notice for a change
    // of the screens and would measure them again for every window that moves.
    return m_ours;
}
