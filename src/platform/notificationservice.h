#pragma once

#include <QString>

// Shows desktop notifications. The system implementation speaks
// org.freedesktop.Notifications on the session bus (FreedesktopNotifications).
class NotificationService
{
public:
    virtual ~NotificationService() = default;
    // Whether a notification would be shown at all, as far as is known now:
    // it never waits for the desktop to answer.
    virtual bool available() = 0;
    // Sends without waiting for the server; failures are ignored.
    virtual void notify(const QString &title, const QString &body) = 0;

    static NotificationService &system();

    // The body as sent to a server that reads markup in it (or not).
    static QString bodyText(const QString &body, bool serverReadsMarkup);
};
