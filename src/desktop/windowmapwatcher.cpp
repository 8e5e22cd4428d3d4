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
        const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, roots.data->root, XCB_CW_EVENT_MASK, &mask);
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
    if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
        return false;
    const auto *map = static_cast<const xcb_map_notify_event_t *>(message);
    if (m_roots.contains(map->event) && map->window != map->event && !map->override_redirect)
        emit mapped(map->window);
    return false; // Qt finds no window of its own under the root's notice
}
