/*
 * Turns the map notices that RootSubstructure delivers into mapped(); the listener is tied to this
 * object's lifetime, and without X none is added and isActive() stays false.
 */
#include "desktop/windowmapwatcher.h"

#include "desktop/rootsubstructure.h"

#include <xcb/xcb.h>

WindowMapWatcher::WindowMapWatcher(QObject *parent)
    : QObject(parent)
{
    RootSubstructure *root = RootSubstructure::instance();
    if (!root)
        return;
    m_active = true;
    root->listen(this, [this](const xcb_generic_event_t *event) {
        const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && !map->override_redirect)
            emit mapped(map->window);
    });
}
