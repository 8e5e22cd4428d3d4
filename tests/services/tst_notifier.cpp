/*
 * Tests that Notifier posts through the service it is handed while that service is available,
 * using a fake that records posts, and that body text is escaped on request.
 */
#include "services/notifier.h"

#include <QtTest>

namespace {

class FakeNotifications : public NotificationService
{
public:
    bool present = true;
    QList<std::pair<QString, QString>> shown;
    bool available() override { return present; }
    void notify(const QString &title, const QString &body) override { shown.append({title, body}); }
};

} // namespace

class NotifierTest : public QObject
{
    Q_OBJECT
private slots:
    void postsOnlyWhenAServiceIsThere()
    {
        FakeNotifications service;
        Notifier::post("Claude needs you", "Bash: ls", service);
        service.present = false;
        Notifier::post("Claude finished", "web", service);
        // Just the first call is recorded, because present was false by the second.
        const QList<std::pair<QString, QString>> expected{{"Claude needs you", "Bash: ls"}};
        QCOMPARE(service.shown, expected);
    }

    void bodyIsEscapedForMarkupServers()
    {
        // Holds all four characters to escape: both angle brackets, the quote and the ampersand.
        const QString body = "<a href=\"http://x\">click</a> & <img src=x>";
        QCOMPARE(NotificationService::bodyText(body, false), body);
        QCOMPARE(NotificationService::bodyText(body, true),
                 QStringLiteral("&lt;a href=&quot;http://x&quot;&gt;click&lt;/a&gt; &amp; &lt;img src=x&gt;"));
    }
};

QTEST_GUILESS_MAIN(NotifierTest)
#include "tst_notifier.moc"
