// Desktop notifications over a real session bus of the test's own (a private
// dbus-daemon): without a notification server nothing is sent; a server that
// starts later is picked up from its owner change, asked what it reads, and
// then gets the notifications. Every question goes out without waiting.
#include "platform/freedesktopnotifications.h"
#include "platform/sessionnotificationbus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QStandardPaths>
#include <QtTest>

namespace {

// A notification server that shows nothing: it keeps what it is sent.
class RecordingServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QList<std::pair<QString, QString>> shown;

public slots:
    QStringList GetCapabilities() { return {"body"}; }
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &, int)
    {
        shown.append({summary, body});
        return uint(shown.size());
    }
};

} // namespace

class SessionNotificationBusTest : public QObject
{
    Q_OBJECT

    QProcess m_daemon;
    QString m_address;

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty())
            QSKIP("dbus-daemon is not installed");
        m_daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
        QVERIFY(m_daemon.waitForStarted(30000));
        QVERIFY(QTest::qWaitFor([&] { return m_daemon.canReadLine() || m_daemon.waitForReadyRead(100); }, 30000));
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QVERIFY(!m_address.isEmpty());
        // Before anything in this process opens the session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    }
    void cleanupTestCase()
    {
        m_daemon.terminate();
        m_daemon.waitForFinished(30000);
    }

    void serverThatStartsLaterIsPickedUp()
    {
        SessionNotificationBus bus;
        FreedesktopNotifications notifications(bus);
        notifications.notify("lost", "no server yet");
        QTRY_VERIFY_WITH_TIMEOUT(!notifications.available(), 60000);

        QDBusConnection serverBus = QDBusConnection::connectToBus(m_address, "server");
        QVERIFY(serverBus.isConnected());
        RecordingServer server;
        QVERIFY(serverBus.registerObject("/org/freedesktop/Notifications", &server, QDBusConnection::ExportAllSlots));
        QVERIFY(serverBus.registerService("org.freedesktop.Notifications"));

        // Picked up from the owner change; the server reads plain text.
        QTRY_VERIFY_WITH_TIMEOUT(notifications.available(), 60000);
        notifications.notify("web needs permission", "$ a < b");
        QTRY_COMPARE_WITH_TIMEOUT(server.shown.size(), 1, 60000);
        QCOMPARE(server.shown.first(), (std::pair<QString, QString>("web needs permission", "$ a < b")));

        serverBus.unregisterService("org.freedesktop.Notifications");
        QTRY_VERIFY_WITH_TIMEOUT(!notifications.available(), 60000);
        QDBusConnection::disconnectFromBus("server");
    }
};

QTEST_GUILESS_MAIN(SessionNotificationBusTest)
#include "tst_sessionnotificationbus.moc"
