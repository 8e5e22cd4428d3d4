#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>

// Reports each window that another program or this one maps at the top of
// the X display (a child of the root: a new application window, or its frame
// under a window manager). Menus, tooltips and other override-redirect
// windows are left out. Qt's own event mask on the root is kept. Inactive
// when not running on X.
class WindowMapWatcher : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit WindowMapWatcher(QObject *parent = nullptr);
    ~WindowMapWatcher() override;

    bool isActive() const { return !m_roots.isEmpty(); }
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    void mapped(quint32 window);

private:
    QList<quint32> m_roots;
    bool m_ours = false; // the children's notices were selected here, not by Qt
};
