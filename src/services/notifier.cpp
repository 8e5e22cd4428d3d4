/*
 * Availability is asked anew on each call; no answer is kept.
 */
#include "services/notifier.h"

namespace Notifier {

void post(const QString &title, const QString &body, NotificationService &service)
{
    if (service.available())
        service.notify(title, body);
}

} // namespace Notifier
