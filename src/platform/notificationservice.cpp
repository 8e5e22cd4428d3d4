#include "platform/notificationservice.h"

#include "platform/dbusservice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QVariantMap>

#include <optional>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");

class FreedesktopNotifications : public NotificationService
{
public:
    bool available() override
    {
        // Every test program runs with this variable set (see the test
        // helpers); the real service stays silent there.
        if (qEnvironmentVariableIsSet("TARNWICK_TEST_DATA"))
            return false;
        return DBusService::reachable(QDBusConnection::sessionBus(), service);
    }

    void notify(const QString &title, const QString &body) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, "Notify");
        const QVariantMap hints{{"desktop-entry", QStringLiteral("tarnwick")},
                                {"sound-name", QStringLiteral("message-new-instant")}};
        call << QStringLiteral("Tarnwick") << uint(0) << QString() << title
             << bodyText(body, readsMarkup(bus)) << QStringList() << hints << int(-1);
        bus.send(call);
    }

private:
    std::optional<bool> m_readsMarkup;

    bool readsMarkup(QDBusConnection &bus)
    {
        if (!m_readsMarkup) {
            QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, "GetCapabilities");
            const QDBusReply<QStringList> capabilities = bus.call(call, QDBus::Block, 1000);
            // Unknown: assume markup, so text from transcripts is never read as tags.
            m_readsMarkup = !capabilities.isValid() || capabilities.value().contains("body-markup");
        }
        return *m_readsMarkup;
    }
};

} // namespace

QString NotificationService::bodyText(const QString &body, bool serverReadsMarkup)
{
    return serverReadsMarkup ? body.toHtmlEscaped() : body;
}

NotificationService &NotificationService::system()
{
    static FreedesktopNotifications instance;
    return instance;
}
