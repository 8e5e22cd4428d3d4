/*
 * Finds a display name for the computer by trying sources in turn, moving on whenever one yields
 * an empty string. pretty() blocks while it asks, so lookUp() hands it to runDetached() and keeps
 * the result in a function-local static behind a mutex. Later calls are answered from that copy,
 * even if the name found was empty.
 */
#include "platform/hostname.h"

#include "core/replyto.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFile>
#include <QMutex>
#include <QSysInfo>

#include <optional>

namespace {
constexpr int dbusTimeoutMs = 300;

QString fromHostnamed()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return {};
    QDBusInterface properties(QStringLiteral("org.freedesktop.hostname1"), QStringLiteral("/org/freedesktop/hostname1"),
                              QStringLiteral("org.freedesktop.DBus.Properties"), bus);
    if (!properties.isValid())
        return {};
    properties.setTimeout(dbusTimeoutMs);
    const QDBusReply<QDBusVariant> reply = properties.call(
        QStringLiteral("Get"), QStringLiteral("org.freedesktop.hostname1"), QStringLiteral("PrettyHostname"));
    // An error reply becomes an empty string, which sends pretty() on to the file.
    return reply.isValid() ? reply.value().variant().toString().trimmed() : QString();
}
} // namespace

namespace HostName {

QString prettyFromMachineInfo(const QByteArray &text)
{
    for (const QByteArray &rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (!line.startsWith("PRETTY_HOSTNAME="))
            continue;
        QByteArray value = line.mid(int(qstrlen("PRETTY_HOSTNAME=")));
        // The size check keeps a lone quote from counting as both opening and closing mark;
        // "Living Room" in matching quotes becomes Living Room.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        if (line.contains('\\'))
            value.replace("\\\"", "\"").replace("\\\\", "\\");
        return QString::fromUtf8(value).trimmed();
    }
    return {};
}

QString pretty()
{
    QString name = fromHostnamed();
    if (name.isEmpty()) {
        QFile info(QStringLiteral("/etc/machine-info"));
        if (info.open(QIODevice::ReadOnly))
            name = prettyFromMachineInfo(info.read(64 * 1024));
    }
    if (name.isEmpty())
        name = QSysInfo::machineHostName().trimmed();
    return name;
}

void lookUp(QObject *context, std::function<void(const QString &)> done)
{
    static QMutex mutex;
    static std::optional<QString> known;
    {
        QMutexLocker lock(&mutex);
        if (known) {
            done(*known);
            return;
        }
    }
    // The system bus may be slow to answer, or never answer.
    runDetached(context, [] {
        // Asked before the mutex is taken, so other callers do not wait behind a slow bus. Callers
        // that arrive before the first answer each start their own query.
        const QString name = pretty();
        QMutexLocker lock(&mutex);
        known = name;
        return name;
    }, std::move(done));
}

} // namespace HostName
