#include "platform/hostname.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QPointer>
#include <QSysInfo>

#include <optional>
#include <thread>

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
    // A thread of its own that nobody waits for: a bus that never answers
    // holds neither a shared pool nor the application's exit.
    std::thread([guard = QPointer<QObject>(context), done = std::move(done)] {
        const QString name = pretty();
        {
            QMutexLocker lock(&mutex);
            known = name;
        }
        // Handed to the application object, which outlives every context; the
        // guard is read on the application's thread only.
        if (QCoreApplication *app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(app, [guard, done, name] {
                if (guard)
                    done(name);
            }, Qt::QueuedConnection);
        }
    }).detach();
}

} // namespace HostName
