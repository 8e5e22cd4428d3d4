#pragma once

#include <QString>

class QDBusConnection;

namespace DBusService {

// Whether a service with this name runs on the bus, or the bus can start it
// when it is first called.
bool reachable(const QDBusConnection &bus, const QString &name);

} // namespace DBusService
