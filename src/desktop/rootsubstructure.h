#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>

#include <functional>

#include <xcb/xcb.h>

// The changes among the windows at the top of the X display (the root's
// children: application windows, their frames under a window manager, menus):
// created, destroyed, mapped, unmapped, configured (moved, sized, restacked),
// reparented, circulated. The root's SubstructureNotify is selected once for
// every listener; Qt's own event mask on the root is kept, and the notices
// only we asked for are kept from Qt. Absent when not running on X.
class RootSubstructure : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    // A notice about a child of one of the roots (never the root's own change).
    using Listener = std::function<void(const xcb_generic_event_t *event)>;

    // The one watch of the application; null when not on X.
    static RootSubstructure *instance();

    // Calls listener for each notice while owner lives.
    void listen(QObject *owner, Listener listener);
    const QList<quint32> &roots() const { return m_roots; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    RootSubstructure();
    ~RootSubstructure() override;

    struct Entry
    {
        QObject *owner;
        Listener listener;
    };
    QList<quint32> m_roots;
    QList<Entry> m_listeners;
    bool m_ours = false; // the children's notices were selected here, not by Qt
};
