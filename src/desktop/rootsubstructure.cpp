#include "desktop/rootsubstructure.h"

#include "desktop/xcbconnection.h"

#include <QCoreApplication>

#include <xcb/xcb.h>

RootSubstructure *RootSubstructure::instance()
{
    static RootSubstructure *watch = nullptr;
    static bool tried = false;
    if (!tried && qApp) {
        tried = true;
        if (Xcb::connection()) {
            watch = new RootSubstructure;
            QObject::connect(watch, &QObject::destroyed, [] { watch = nullptr; });
        }
    }
    return watch;
}

RootSubstructure::RootSubstructure()
    : QObject(qApp)
{
    xcb_connection_t *c = Xcb::connection();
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
    qApp->installNativeEventFilter(this);
}

RootSubstructure::~RootSubstructure()
{
    if (qApp)
        qApp->removeNativeEventFilter(this);
}

void RootSubstructure::listen(QObject *owner, Listener listener)
{
    m_listeners.append({owner, std::move(listener)});
    connect(owner, &QObject::destroyed, this, [this, owner] {
        m_listeners.removeIf([owner](const Entry &entry) { return entry.owner == owner; });
    });
}

bool RootSubstructure::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    switch (event->response_type & 0x7f) {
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
    const auto *notice = static_cast<const xcb_map_notify_event_t *>(message);
    if (!m_roots.contains(notice->event) || notice->window == notice->event)
        return false; // the root's own change, which Qt follows
    // A listener may stop listening (go) while told: the list as it was.
    const QList<Entry> listeners = m_listeners;
    for (const Entry &entry : listeners)
        entry.listener(event);
    // Selected by us alone: Qt takes a root's configure notice for a change
    // of the screens and would measure them again for every window that moves.
    return m_ours;
}
