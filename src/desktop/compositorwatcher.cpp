/*
 * Keeps a flag for whether a compositor runs and signals when it flips. The constructor takes a
 * first reading, asks XFixes for owner changes of each screen's compositor selection, and installs
 * the watcher as a native event filter. A matching event does not carry the answer: it leads to
 * recheck(), which reads the state again.
 */
#include "desktop/compositorwatcher.h"

#include "desktop/xcbconnection.h"

#include "desktop/x11overlay.h"

#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <memory>

namespace {
using Xcb::Reply;

using Xcb::connection;

// A QPointer, because qApp owns the watcher: once that is deleted the pointer reads null, and
// instance() makes a new one instead of returning a dangling one.
QPointer<CompositorWatcher> &theInstance()
{
    static QPointer<CompositorWatcher> watcher;
    return watcher;
}
}

CompositorWatcher &CompositorWatcher::instance()
{
    QPointer<CompositorWatcher> &watcher = theInstance();
    if (!watcher)
        watcher = new CompositorWatcher(qApp);
    return *watcher;
}

CompositorWatcher::CompositorWatcher(QObject *parent)
    : QObject(parent)
{
    xcb_connection_t *c = connection();
    if (!c)
        return;
    m_active = X11Overlay::compositorActive();
    // A return from here on leaves isActive() at the first reading, with no filter installed and
    // so no later reports.
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!extension || !extension->present)
        return;
    // The version is agreed once per connection before any other request.
    Reply<xcb_xfixes_query_version_reply_t> version(
        xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    if (!version)
        return;

    const uint32_t changes = XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
        | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
        | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE;
    int n = 0;
    for (auto roots = xcb_setup_roots_iterator(xcb_get_setup(c)); roots.rem; xcb_screen_next(&roots), ++n) {
        // The first screen gives _NET_WM_CM_S0, the second _NET_WM_CM_S1.
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(n);
        // Named here even when no compositor ever ran, so its arrival is seen.
        Reply<xcb_intern_atom_reply_t> atom(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, name.size(), name.constData()), nullptr));
        if (!atom)
            continue;
        m_selections.append(atom->atom);
        xcb_xfixes_select_selection_input(c, roots.data->root, atom->atom, changes);
    }
    xcb_flush(c);
    m_firstEvent = extension->first_event;
    qApp->installNativeEventFilter(this);
    // A compositor that came or went between the first look and the selection.
    recheck();
}

CompositorWatcher::~CompositorWatcher()
{
    // m_firstEvent is nonzero only once the filter was installed. qApp can already be null here,
    // as the application deletes its children late in its own destruction.
    if (m_firstEvent != 0 && qApp)
        qApp->removeNativeEventFilter(this);
}

bool CompositorWatcher::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks events another client sent with SendEvent and is masked off. Extension
    // events are numbered from a base the server assigns, hence the sum.
    if ((event->response_type & 0x7f) != m_firstEvent + XCB_XFIXES_SELECTION_NOTIFY)
        return false;
    const auto *notify = static_cast<const xcb_xfixes_selection_notify_event_t *>(message);
    if (m_selections.contains(notify->selection))
        recheck();
    return false; // Qt follows the same selections for itself
}

void CompositorWatcher::recheck()
{
    const bool active = X11Overlay::compositorActive();
    // An owner change that leaves the answer the same, such as one compositor replacing another,
    // emits nothing.
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged(active);
}
