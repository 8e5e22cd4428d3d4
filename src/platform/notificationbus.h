#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What desktop notifications ask of the session bus about the notification
// service (org.freedesktop.Notifications). Every question is answered later,
// on the asking thread, through its callback: nothing waits for the bus.
class NotificationBus
{
public:
    virtual ~NotificationBus() = default;
    // Whether the service runs, or the bus can start it when it is first called.
    virtual void lookUp(std::function<void(bool reachable)> answer) = 0;
    // What the server can do; none when it did not say in time.
    virtual void capabilities(std::function<void(std::optional<QStringList>)> answer) = 0;
    // Told from now on whenever the service gains or loses its owner.
    virtual void followOwner(std::function<void(bool owned)> changed) = 0;
    // Sends without waiting for the server; failures are ignored.
    virtual void notify(const QString &title, const QString &body) = 0;

    // The session bus of the desktop.
    static NotificationBus &session();
};
