// The desktop notifications never wait for the bus: the service is looked up
// once, asynchronously, while notifications wait for the answer, and followed
// from then on as it comes and goes.
#include "platform/freedesktopnotifications.h"

#include <QtTest>

namespace {

// A bus that answers only when the test says so: a service that asked it
// anything and waited for the answer would never return.
class SlowBus : public NotificationBus
{
public:
    QList<std::function<void(bool)>> lookUps;
    QList<std::function<void(std::optional<QStringList>)>> capabilityQuestions;
    QList<std::function<void(bool)>> followers;
    QList<std::pair<QString, QString>> sent;

    void lookUp(std::function<void(bool)> answer) override { lookUps.append(std::move(answer)); }
    void capabilities(std::function<void(std::optional<QStringList>)> answer) override
    {
        capabilityQuestions.append(std::move(answer));
    }
    void followOwner(std::function<void(bool)> changed) override { followers.append(std::move(changed)); }
    void notify(const QString &title, const QString &body) override { sent.append({title, body}); }

    void answerLookUp(bool reachable) { lookUps.takeFirst()(reachable); }
    void answerCapabilities(std::optional<QStringList> capabilities)
    {
        capabilityQuestions.takeFirst()(std::move(capabilities));
    }
    void ownerChanges(bool owned)
    {
        for (const auto &follower : followers)
            follower(owned);
    }
};

using Sent = QList<std::pair<QString, QString>>;

} // namespace

class FreedesktopNotificationsTest : public QObject
{
    Q_OBJECT
private slots:
    // Nothing is asked before the first notification; then the lookup runs
    // once, however many notifications come before it answers, and they are
    // sent in order when it has, escaped for a server that reads markup.
    void looksUpOnceWhileNotificationsWait()
    {
        SlowBus bus;
        FreedesktopNotifications notifications(bus);
        QVERIFY(bus.lookUps.isEmpty());
        notifications.notify("web needs permission", "$ a < b");
        QVERIFY(notifications.available()); // not known missing yet
        notifications.notify("web is done", "Fixed it.");
        QCOMPARE(bus.lookUps.size(), 1);
        QCOMPARE(bus.followers.size(), 1);
        QVERIFY(bus.sent.isEmpty());

        bus.answerLookUp(true);
        QCOMPARE(bus.capabilityQuestions.size(), 1);
        QVERIFY(bus.sent.isEmpty());
        bus.answerCapabilities(QStringList{"body", "body-markup"});
        QCOMPARE(bus.sent, Sent({{"web needs permission", "$ a &lt; b"}, {"web is done", "Fixed it."}}));

        notifications.notify("api is done", "a < b");
        QCOMPARE(bus.sent.last(), (std::pair<QString, QString>("api is done", "a &lt; b")));
        QVERIFY(bus.lookUps.isEmpty());
        QVERIFY(bus.capabilityQuestions.isEmpty());
    }

    void capabilities_data()
    {
        QTest::addColumn<std::optional<QStringList>>("capabilities");
        QTest::addColumn<QString>("body");
        QTest::newRow("plain text") << std::optional<QStringList>(QStringList{"body"}) << "<b>x</b> & y";
        QTest::newRow("markup") << std::optional<QStringList>(QStringList{"body-markup"})
                                << "&lt;b&gt;x&lt;/b&gt; &amp; y";
        QTest::newRow("no answer") << std::optional<QStringList>() << "&lt;b&gt;x&lt;/b&gt; &amp; y";
    }
    void capabilities()
    {
        QFETCH(std::optional<QStringList>, capabilities);
        QFETCH(QString, body);
        SlowBus bus;
        FreedesktopNotifications notifications(bus);
        notifications.notify("t", "<b>x</b> & y");
        bus.answerLookUp(true);
        bus.answerCapabilities(capabilities);
        QCOMPARE(bus.sent, Sent({{"t", body}}));
    }

    // Without a service what waited is dropped and nothing more is asked;
    // a service that starts later is picked up from its owner change.
    void serviceThatAppearsLater()
    {
        SlowBus bus;
        FreedesktopNotifications notifications(bus);
        notifications.notify("lost", "before any server");
        bus.answerLookUp(false);
        QVERIFY(!notifications.available());
        notifications.notify("dropped", "no server");
        QVERIFY(bus.sent.isEmpty());
        QVERIFY(bus.lookUps.isEmpty());

        bus.ownerChanges(true);
        QVERIFY(bus.sent.isEmpty());
        notifications.notify("waits", "for the capabilities");
        bus.answerCapabilities(QStringList{"body"});
        QVERIFY(notifications.available());
        notifications.notify("sent", "at once");
        QCOMPARE(bus.sent, Sent({{"waits", "for the capabilities"}, {"sent", "at once"}}));

        // The server goes: looked up again (the bus may start another on a call).
        bus.ownerChanges(false);
        QCOMPARE(bus.lookUps.size(), 1);
        bus.answerLookUp(false);
        QVERIFY(!notifications.available());
    }

    // Of many notifications that wait for a lookup, the newest few are sent.
    void waitingNotificationsAreBounded()
    {
        SlowBus bus;
        FreedesktopNotifications notifications(bus);
        for (int i = 0; i < 100; ++i)
            notifications.notify("n", QString::number(i));
        bus.answerLookUp(true);
        bus.answerCapabilities(QStringList{"body"});
        QCOMPARE(bus.sent.size(), FreedesktopNotifications::kMostWaiting);
        QCOMPARE(bus.sent.first().second, QString::number(100 - FreedesktopNotifications::kMostWaiting));
        QCOMPARE(bus.sent.last().second, QString("99"));
    }

    // An answer to a lookup that a newer one replaced changes nothing.
    void staleAnswersAreIgnored()
    {
        SlowBus bus;
        FreedesktopNotifications notifications(bus);
        notifications.notify("t", "b");
        bus.ownerChanges(true); // a server appears while the first lookup runs
        bus.answerLookUp(false);
        QVERIFY(notifications.available());
        bus.answerCapabilities(QStringList{"body"});
        QCOMPARE(bus.sent, Sent({{"t", "b"}}));
    }
};

QTEST_GUILESS_MAIN(FreedesktopNotificationsTest)
#include "tst_freedesktopnotifications.moc"
