/*
 * Prepares body text for the server and hands out one shared notifier, built on the first call of
 * system().
 */
#include "platform/notificationservice.h"

#include "platform/freedesktopnotifications.h"

QString NotificationService::bodyText(const QString &body, bool serverReadsMarkup)
{
    return serverReadsMarkup ? body.toHtmlEscaped() : body;
}

NotificationService &NotificationService::system()
{
    static FreedesktopNotifications instance(NotificationBus::session());
    return instance;
}
