#pragma once

#include "platform/notificationbus.h"

#include <QDBusConnection>
#include <QList>
#include <QObject>

#include <optional>

// The notification service on the desktop's session bus, asked with
// asynchronous calls only. Even the connection to the bus, which the first use
// opens and which can take long (a bus being started), is opened on a worker;
// questions asked meanwhile wait for it.
class SessionNotificationBus : public QObject, public NotificationBus
{
    Q_OBJECT
public:
    explicit SessionNotificationBus(QObject *parent = nullptr);

    void lookUp(std::function<void(bool reachable)> answer) override;
    void capabilities(std::function<void(std::optional<QStringList>)> answer) override;
    void followOwner(std::function<void(bool owned)> changed) override;
    void notify(const QString &title, const QString &body) override;

private:
    // Runs then once the bus is connected (or known to be missing).
    void whenConnected(std::function<void()> then);

    std::optional<QDBusConnection> m_bus;
    bool m_connecting = false;
    QList<std::function<void()>> m_waiting;
};
