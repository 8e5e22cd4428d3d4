#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>

// Whether a compositing manager runs on the X display (some screen's
// _NET_WM_CM_Sn has an owner), followed as compositors start and stop: XFixes
// reports every change of those selections' owners, so nothing is polled.
// Without a compositor our overlay windows are masked to their outlines; with
// one they blend. Off X (offscreen, Wayland) it answers false and never reports.
class CompositorWatcher : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    // The one watcher of the application (made on first use, owned by qApp).
    static CompositorWatcher &instance();
    ~CompositorWatcher() override;

    bool isActive() const { return m_active; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    void activeChanged(bool active);

private:
    explicit CompositorWatcher(QObject *parent);
    void recheck();

    QList<quint32> m_selections; // the _NET_WM_CM_Sn atoms, one per screen
    quint8 m_firstEvent = 0;
    bool m_active = false;
};
