#pragma once

#include <QObject>

// Reports each window that another program or this one maps at the top of
// the X display (a child of the root: a new application window, or its frame
// under a window manager). Menus, tooltips and other override-redirect
// windows are left out. Inactive when not running on X.
class WindowMapWatcher : public QObject
{
    Q_OBJECT
public:
    explicit WindowMapWatcher(QObject *parent = nullptr);

    bool isActive() const { return m_active; }

signals:
    void mapped(quint32 window);

private:
    bool m_active = false;
};
