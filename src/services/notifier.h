#pragma once

#include "platform/notificationservice.h"

#include <QString>

namespace Notifier {

// Shows a desktop notification when a notification service is there;
// otherwise nothing happens and nothing is reported. Returns at once.
void post(const QString &title, const QString &body,
          NotificationService &service = NotificationService::system());

} // namespace Notifier
