#include "desktop/rawinputmonitor.h"

#include "desktop/xcbconnection.h"

#include <QCursor>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <memory>

using Xcb::connection;

RawInputMonitor::RawInputMonitor(QObject *parent)
    : QObject(parent)
{
    xcb_connection_t *c = connection();
    if (!c)
        return;
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(c, &xcb_input_id);
    if (!extension || !extension->present)
        return;

    struct {
        xcb_input_event_mask_t head;
        uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_MOTION};
    for (auto roots = xcb_setup_roots_iterator(xcb_get_setup(c)); roots.rem; xcb_screen_next(&roots)) {
        xcb_generic_error_t *error =
            xcb_request_check(c, xcb_input_xi_select_events_checked(c, roots.data->root, 1, &mask.head));
        if (error) {
            std::free(error);
            return;
        }
    }
    m_opcode = extension->major_opcode;
    // A warped pointer (remote desktops, tablets, scripted moves) makes no raw
    // motion; over the desktop and over windows that do not follow motion it
    // still makes core motion, reported to the root. Qt's own mask on the
    // root is kept.
    for (auto roots = xcb_setup_roots_iterator(xcb_get_setup(c)); roots.rem; xcb_screen_next(&roots)) {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, roots.data->root), nullptr), &std::free);
        if (!attributes)
            continue;
        const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_POINTER_MOTION;
        xcb_change_window_attributes(c, roots.data->root, XCB_CW_EVENT_MASK, &mask);
        m_roots.append(roots.data->root);
    }
    xcb_flush(c);
    qApp->installNativeEventFilter(this);
}

RawInputMonitor::~RawInputMonitor()
{
    if (m_opcode != 0 && qApp)
        qApp->removeNativeEventFilter(this);
}

bool RawInputMonitor::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) == XCB_MOTION_NOTIFY) {
        const auto *motion = static_cast<const xcb_motion_notify_event_t *>(message);
        if (!m_roots.contains(motion->event))
            return false;
        emit moved();
        return true; // selected by us alone
    }
    if ((event->response_type & 0x7f) != XCB_GE_GENERIC)
        return false;
    const auto *generic = static_cast<const xcb_ge_generic_event_t *>(message);
    if (generic->extension != m_opcode)
        return false;
    if (generic->event_type == XCB_INPUT_RAW_MOTION) {
        emit moved();
        return true;
    }
    if (generic->event_type != XCB_INPUT_RAW_BUTTON_PRESS)
        return false;
    const auto *press = static_cast<const xcb_input_raw_button_press_event_t *>(message);
    // Buttons 4 to 7 are the wheel: scrolling is no click.
    if (press->detail >= 4 && press->detail <= 7)
        return true;
    emit pressed(QCursor::pos());
    return true; // selected by us alone; Qt has no use for it
}
