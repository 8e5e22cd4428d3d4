/*
 * Answers from the bus's own lists, without calling the service itself.
 */
#include "platform/dbusservice.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QStringList>

namespace DBusService {

bool reachable(const QDBusConnection &bus, const QString &name)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    // A failed reply yields false here, so the check moves on to the activatable names.
    if (bus.interface()->isServiceRegistered(name).value())
        return true;
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(name);
}

} // namespace DBusService
