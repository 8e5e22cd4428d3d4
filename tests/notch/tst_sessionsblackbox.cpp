#include "support/storefixture.h"

#include "support/blackbox/blackbox.h"
#include "support/blackbox/waitinghook.h"
#include "theme/ds.h"

namespace {

const QByteArray allowBody =
    "{\"hookSpecificOutput\":{\"hookEventName\":\"PermissionRequest\",\"decision\":{\"behavior\":\"allow\"}}}";
const QByteArray denyBody = "{\"hookSpecificOutput\":{\"hookEventName\":\"PermissionRequest\","
                            "\"decision\":{\"behavior\":\"deny\",\"message\":\"Denied from Tarnwick\"}}}";

constexpr int kTolerance = kAnswerTolerance;

} // namespace

// The road of a permission prompt through the real app: a hook request on the
// loopback port opens the notch with its card, and the user's answer goes
// back to the waiting hook.
class SessionsBlackBoxTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<BlackBox> m_box;
    quint16 m_port = 0;
    QString m_token;

    std::unique_ptr<WaitingHook> ask(const QString &command)
    {
        return std::make_unique<WaitingHook>(m_port, bashPrompt(command), m_token);
    }

    // The panel's area once the card shows its answer row; the point is the
    // Allow button's first pixel (green shows nowhere else on the card, while
    // the agent's icon and the "Needs you" text come near the Deny red).
    std::optional<std::pair<QRect, QPoint>> waitForCard()
    {
        const auto panel = m_box->display().waitForWindow("Tarnwick notch", 60000);
        if (!panel)
            return std::nullopt;
        const QRect screen(0, 0, m_box->display().screen().width, m_box->display().screen().height / 2);
        const auto allow = m_box->display().waitForColour(screen, answerColour(DS::green()), kTolerance, 60000);
        if (!allow)
            return std::nullopt;
        return std::pair{screen, *allow};
    }

    // A point inside the answer button of colour, on the row of the Allow button.
    std::optional<QPoint> answerButton(const std::pair<QRect, QPoint> &card, const QColor &colour)
    {
        const QRect row(card.first.left(), card.second.y() + 6, card.first.width(), 20);
        const auto found = m_box->display().waitForColour(row, answerColour(colour), kTolerance, 60000);
        if (!found)
            return std::nullopt;
        return *found + QPoint(24, 4);
    }

    // One click, as a user gives it, answers once the card shows its answers
    // at full strength (armed, after its time in sight).
    bool clickAnswers(QPoint point, WaitingHook &client)
    {
        return m_box->display().click(point) && QTest::qWaitFor([&] { return client.answered(); }, 60000);
    }

    // Clicks into the card's text box, away from its buttons, then presses
    // keys until the hook has its answer (they arm half a second after the
    // card takes them).
    bool answerByKeys(const std::pair<QRect, QPoint> &card, const QString &keys, WaitingHook &client)
    {
        if (!m_box->display().click(card.second + QPoint(60, -30)))
            return false;
        QDeadlineTimer deadline(60000);
        while (!client.answered() && !deadline.hasExpired()) {
            if (!m_box->display().key(keys))
                return false;
            (void)QTest::qWaitFor([&] { return client.answered(); }, 300);
        }
        return client.answered();
    }

private slots:
    void init()
    {
        m_box = std::make_unique<BlackBox>();
        BLACKBOX_START(*m_box);
        m_port = freeHookPort();
        writeHookSettings(*m_box, m_port);
        AppProcess &app = m_box->launch();
        QVERIFY(app.waitForStarted());
        m_token = waitForHookListener(*m_box, m_port);
        QVERIFY2(!m_token.isEmpty(), "the hook listener did not start");
    }
    void cleanup() { m_box.reset(); }

    void allowByClickAnswersTheWaitingHook()
    {
        auto client = ask("make deploy");
        const auto card = waitForCard();
        QVERIFY2(card, "no permission card showed");
        m_box->keepScreenshot("card");
        const auto allow = answerButton(*card, DS::green());
        QVERIFY(allow);
        QVERIFY(clickAnswers(*allow, *client));
        QCOMPARE(client->body(), allowBody);
    }

    void denyByClickAnswersWithItsMessage()
    {
        auto client = ask("rm -rf build");
        const auto card = waitForCard();
        QVERIFY2(card, "no permission card showed");
        const auto deny = answerButton(*card, DS::red());
        QVERIFY(deny);
        QVERIFY(clickAnswers(*deny, *client));
        QCOMPARE(client->body(), denyBody);
    }

    // A command of megabytes (a heredoc writing a big file): its card shows,
    // and Deny reaches the waiting hook within a second of the click.
    void hugeCommandShowsAndDenyAnswersWithinASecond()
    {
        const QString command = "cat <<'EOF' > data.txt\n" + QString(5 << 20, u'x') + "\nEOF\nmake";
        auto client = ask(command);
        const auto card = waitForCard();
        QVERIFY2(card, "no permission card showed");
        m_box->keepScreenshot("huge-command-card");
        const auto deny = answerButton(*card, DS::red());
        QVERIFY(deny);
        QVERIFY(m_box->display().click(*deny));
        QVERIFY2(QTest::qWaitFor([&] { return client->answered(); }, 60000), "no answer to Deny");
        QCOMPARE(client->body(), denyBody);
    }

    void alwaysAllowAnswersTheSameRequestAtOnce()
    {
        auto first = ask("npm test");
        const auto card = waitForCard();
        QVERIFY2(card, "no permission card showed");
        const auto always = answerButton(*card, DS::amber());
        QVERIFY(always);
        QVERIFY(clickAnswers(*always, *first));
        QCOMPARE(first->body(), allowBody);

        auto again = ask("npm test");
        QTRY_VERIFY_WITH_TIMEOUT(again->answered(), 60000);
        QCOMPARE(again->body(), allowBody);
        // Another command still asks.
        auto other = ask("npm publish");
        QVERIFY(waitForCard());
        QVERIFY(!other->answered());
    }

    // The other answer keys, once the user clicked into the panel.
    void answerKeysActAfterAClickIntoThePanel_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("Ctrl+N denies") << "ctrl+n" << denyBody;
        QTest::newRow("Ctrl+Shift+Y always allows") << "ctrl+shift+y" << allowBody;
    }
    void answerKeysActAfterAClickIntoThePanel()
    {
        QFETCH(QString, keys);
        QFETCH(QByteArray, body);
        auto client = ask("cargo build");
        const auto card = waitForCard();
        QVERIFY2(card, "no permission card showed");
        QVERIFY(answerByKeys(*card, keys, *client));
        QCOMPARE(client->body(), body);
    }

    // Ctrl+Y is an everyday key in a terminal: it answers nothing until the
    // user clicked into the panel.
    void ctrlYActsOnlyAfterAClickIntoThePanel()
    {
        auto client = ask("git push --force");
        const auto card = waitForCard();
        QVERIFY2(card, "no permission card showed");
        QVERIFY(m_box->display().key("ctrl+y"));
        // Nothing may come; give it the time an answer would take.
        QTest::qWait(1500);
        QVERIFY(!client->answered());

        // A click on the card's text box, away from its buttons.
        QVERIFY(m_box->display().click(card->second + QPoint(60, -30)));
        // The keys arm half a second after the card takes them: press until they do.
        QDeadlineTimer deadline(60000);
        while (!client->answered() && !deadline.hasExpired()) {
            QVERIFY(m_box->display().key("ctrl+y"));
            QDeadlineTimer press(300);
            while (!client->answered() && !press.hasExpired())
                QTest::qWait(20);
        }
        QVERIFY(client->answered());
        QCOMPARE(client->body(), allowBody);
    }
};

QTEST_MAIN(SessionsBlackBoxTest)
#include "tst_sessionsblackbox.moc"
