// Permission prompts in the real application under its own X server, with
// the dashboard on Sessions and the notch open on its sessions tab: every
// prompt is listed in both, also for a screen reader, and any of them can be
// answered first; while 1,000 prompts come in at once and while they close,
// the app keeps answering on its single-instance socket, so it never freezes
// for the user.

#include "app/singleinstance.h"
#include "support/blackbox/accessibletree.h"
#include "support/blackbox/apphooks.h"
#include "support/blackbox/blackbox.h"
#include "support/blackbox/notchwindow.h"
#include "support/blackbox/waitinghook.h"

#include <QtTest>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kPrompts = 1000;
constexpr int kFew = 7;
const QStringList kWithNotch{"-page", "Sessions", "-expandNotch", "YES", "-notchTab", "Sessions"};
// How long one ping may wait for its answer: far beyond a frame, far below
// the seconds a frozen app kept the user waiting.
constexpr int kPingMs = 15000;
constexpr int kPingsAfter = 10;

bool answersPing()
{
    return SingleInstance().sendToPrimary("ping", kPingMs);
}

// Hooks that ask for permission together: each request goes out as soon as
// its connection is up, without waiting for anything else.
class PromptBurst
{
public:
    PromptBurst(quint16 port, const QString &token, int count)
    {
        for (int i = 0; i < count; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(QHostAddress::LocalHost, port);
            if (!socket->waitForConnected(60000))
                return;
            const QString name = QString::number(i);
            const QByteArray body = bashPrompt("make target-" + name, "burst-" + name);
            socket->write("POST /hook/permission HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Tarnwick-Token: " + token.toUtf8()
                          + "\r\nContent-Type: application/json\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            socket->flush();
            m_sockets.push_back(std::move(socket));
        }
        for (const auto &socket : m_sockets) {
            while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(5000)) {
            }
        }
    }
    size_t size() const { return m_sockets.size(); }
    // Every prompt is held by the app, but those answered: no other
    // connection answered or closed.
    bool allHeld() const
    {
        for (size_t i = 0; i < m_sockets.size(); ++i) {
            if (!m_answers.contains(int(i)) && !held(int(i)))
                return false;
        }
        return true;
    }
    // The answer of the hook asking for `make target-<i>`, once it came whole.
    std::optional<QByteArray> answer(int i)
    {
        QTcpSocket &socket = *m_sockets[size_t(i)];
        socket.waitForReadyRead(10);
        QByteArray &reply = m_answers[i];
        reply += socket.readAll();
        if (!reply.contains("\r\n\r\n") || !reply.endsWith("}"))
            return std::nullopt;
        return reply.mid(reply.indexOf("\r\n\r\n") + 4);
    }

private:
    bool held(int i) const
    {
        QTcpSocket &socket = *m_sockets[size_t(i)];
        socket.waitForReadyRead(0);
        return socket.state() == QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0;
    }

    std::vector<std::unique_ptr<QTcpSocket>> m_sockets;
    QHash<int, QByteArray> m_answers;
};

// Which burst prompt (make target-<n>) an element is named for, if any.
std::optional<int> burstTarget(const QString &name)
{
    static const QRegularExpression target(QStringLiteral("make target-(\\d+)$"));
    const QRegularExpressionMatch match = target.match(name);
    return match.hasMatch() ? std::optional<int>(match.captured(1).toInt()) : std::nullopt;
}

// The seed of the order the prompts are answered in: TARNWICK_TEST_SEED
// repeats a run, else a new one each run (the log says which).
quint32 answerSeed()
{
    bool given = false;
    const quint32 seed = qEnvironmentVariable("TARNWICK_TEST_SEED").toUInt(&given);
    return given ? seed : QRandomGenerator::global()->generate();
}

} // namespace

class PromptBurstBlackBoxTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<BlackBox> m_box;

private slots:
    void init()
    {
        m_box = std::make_unique<BlackBox>();
        BLACKBOX_START(*m_box);
    }
    void cleanup() { m_box.reset(); }

    // Seven prompts: each is in the dashboard's and the notch's trees, and
    // the seventh is denied first, by its own Deny.
    void everyPromptIsInTheTrees()
    {
        AccessibleTree tree;
        ACCESSIBLETREE_START(tree, *m_box);
        const quint16 port = freeHookPort();
        writeHookSettings(*m_box, port);
        AppProcess &app = m_box->launch(kWithNotch, tree.environment());
        QVERIFY(app.waitForStarted());
        const QString token = waitForHookListener(*m_box, port);
        QVERIFY2(!token.isEmpty(), "the hook listener did not come up");
        QVERIFY(m_box->display().waitForWindow("Tarnwick", 60000));

        std::vector<std::unique_ptr<WaitingHook>> hooks;
        for (int i = 1; i <= kFew; ++i)
            hooks.push_back(std::make_unique<WaitingHook>(
                port, bashPrompt(QStringLiteral("make target-%1").arg(i), QStringLiteral("few-%1").arg(i)), token));
        const QString notch = QString::fromLatin1(NotchWindow::title);
        const auto listed = [&](const QString &window) {
            QSet<int> seen;
            tree.visit(window, [&](const AccessibleNode &node) {
                for (int i = 1; i <= kFew; ++i) {
                    if (node.name.contains(QStringLiteral("make target-%1").arg(i)))
                        seen.insert(i);
                }
                return false;
            });
            return seen.size();
        };
        for (const QString &window : {QStringLiteral("Tarnwick"), notch}) {
            QTRY_COMPARE_WITH_TIMEOUT(listed(window), qsizetype(kFew), 60000);
        }
        m_box->keepScreenshot("seven");

        // The seventh row's own Deny: the first one after its text.
        const auto denySeventh = [&] {
            std::optional<AccessibleNode> deny;
            bool past = false;
            tree.visit("Tarnwick", [&](const AccessibleNode &node) {
                if (node.name.contains(QStringLiteral("make target-%1").arg(kFew)))
                    past = true;
                else if (past && node.role == "push button" && node.name == "Deny")
                    deny = node;
                return deny.has_value();
            });
            return deny && tree.doAction(*deny, "Press");
        };
        // A row that just came may not take an answer yet: press until it does.
        QVERIFY(QTest::qWaitFor([&] {
            denySeventh();
            return QTest::qWaitFor([&] { return hooks.back()->answered(); }, 2000);
        }, 60000));
        QVERIFY2(hooks.back()->body().contains("deny"), hooks.back()->body().constData());
        for (int i = 0; i + 1 < kFew; ++i)
            QVERIFY2(!hooks[size_t(i)]->answered(), qPrintable(QString::number(i + 1)));
        QTRY_COMPARE_WITH_TIMEOUT(listed("Tarnwick"), qsizetype(kFew - 1), 60000);
        QVERIFY(app.isRunning());
    }

    // A click on a Sessions row's Allow, the focus in the Search field: the
    // prompt is allowed, and a screen reader hears of no focus on the way,
    // neither on the row that goes nor on its answer; the focus stays where
    // it was.
    void aClickedAnswerMovesNoFocus()
    {
        AccessibleTree tree;
        ACCESSIBLETREE_START(tree, *m_box);
        QVERIFY(tree.listen());
        const quint16 port = freeHookPort();
        writeHookSettings(*m_box, port);
        AppProcess &app = m_box->launch({"-page", "Sessions"}, tree.environment());
        QVERIFY(app.waitForStarted());
        const QString token = waitForHookListener(*m_box, port);
        QVERIFY2(!token.isEmpty(), "the hook listener did not come up");
        const auto dashboard = m_box->display().waitForWindow("Tarnwick", 60000);
        QVERIFY(dashboard);
        std::vector<std::unique_ptr<WaitingHook>> hooks;
        for (int i = 1; i <= 3; ++i)
            hooks.push_back(std::make_unique<WaitingHook>(
                port, bashPrompt(QStringLiteral("make target-%1").arg(i), QStringLiteral("click-%1").arg(i)), token));
        // The first button named `name` after the row of `make target-<i>`.
        const auto answerOf = [&](int i, const QString &name) {
            std::optional<AccessibleNode> found;
            bool past = false;
            tree.visit("Tarnwick", [&](const AccessibleNode &node) {
                if (node.name.contains(QStringLiteral("make target-%1").arg(i)))
                    past = true;
                else if (past && node.role == "push button" && node.name == name)
                    found = node;
                return found.has_value();
            });
            return found;
        };
        QTRY_VERIFY_WITH_TIMEOUT(answerOf(3, "Allow").has_value(), 60000);

        const auto search = tree.waitFor("Tarnwick", [](const AccessibleNode &n) {
            return n.role == "text" && n.name == "Search";
        });
        QVERIFY2(search, "no Search field");
        QVERIFY(m_box->display().focus(dashboard->id));
        QVERIFY(tree.doAction(*search, "SetFocus"));
        QTRY_VERIFY_WITH_TIMEOUT(tree.focused("Tarnwick") && tree.focused("Tarnwick")->path == search->path, 60000);
        tree.clearEvents();

        // A row that came a moment ago takes no answer yet: click until it does.
        const auto allow = answerOf(1, "Allow");
        QVERIFY(allow);
        const bool answered = QTest::qWaitFor([&] {
            m_box->display().click(allow->extents.center());
            return QTest::qWaitFor([&] { return hooks.front()->answered(); }, 2000);
        }, 60000);
        QVERIFY2(answered, "the click on Allow did not answer");
        QCOMPARE(hooks.front()->body(), AppHooks::allowBody);
        QTRY_VERIFY_WITH_TIMEOUT(!tree.visit("Tarnwick",
                                             [](const AccessibleNode &n) {
                                                 return n.name.contains(QStringLiteral("make target-1"));
                                             }),
                                 60000);
        // The focus moves, if at all, before the row leaves.
        const auto focused = tree.focused("Tarnwick");
        QVERIFY2(focused && focused->path == search->path,
                 qPrintable("the focus went to " + (focused ? focused->role + " " + focused->name : QString("nothing"))));
        m_box->keepScreenshot("clicked-answer");

        // A focus given afterwards: every event sent before it has come.
        const auto deny = answerOf(2, "Deny");
        QVERIFY(deny);
        QVERIFY(tree.doAction(*deny, "SetFocus"));
        QVERIFY(tree.waitForEvent([&](const AccessibleEvent &e) {
            return e.member == "StateChanged" && e.detail == "focused" && e.detail1 == 1 && e.path == deny->path;
        }));
        for (const AccessibleEvent &event : tree.events()) {
            if (event.path == deny->path)
                break;
            const bool focus = event.member == "Focus" || (event.member == "StateChanged" && event.detail == "focused"
                                                           && event.detail1 == 1);
            QVERIFY2(!focus || event.path == search->path,
                     qPrintable("a screen reader was told of the focus on " + event.role + " " + event.name));
        }
        QVERIFY(app.isRunning());
    }

    // 1,000 prompts at once: the app keeps answering pings while they come,
    // every one of them is in the dashboard's and the notch's lists, and
    // prompts picked anywhere in them (the last, the middle, the first and a
    // random few, in a random order) each take their own answer, given
    // through either list or by the keyboard, while all others stay
    // waiting; then the agents go.
    void theAppAnswersThroughABurst()
    {
        AccessibleTree tree;
        ACCESSIBLETREE_START(tree, *m_box);
        const quint16 port = freeHookPort();
        writeHookSettings(*m_box, port);
        AppProcess &app = m_box->launch(kWithNotch, tree.environment());
        QVERIFY(app.waitForStarted());
        const QString token = waitForHookListener(*m_box, port);
        QVERIFY2(!token.isEmpty(), "the hook listener did not come up");
        QVERIFY(m_box->display().waitForWindow("Tarnwick", 60000));
        QVERIFY(QTest::qWaitFor(answersPing, 60000));

        auto prompts = std::make_unique<PromptBurst>(port, token, kPrompts);
        QCOMPARE(prompts->size(), size_t(kPrompts));
        for (int i = 0; i < kPingsAfter; ++i) {
            QVERIFY2(answersPing(), qPrintable(QString("no answer while the prompts came in (%1)").arg(i)));
            QTest::qWait(100);
        }
        QVERIFY2(prompts->allHeld(), "the app did not hold every prompt");
        m_box->keepScreenshot("burst");

        // Each list's rows, by prompt, once all of them are there.
        const QString notch = QString::fromLatin1(NotchWindow::title);
        QHash<QString, QHash<int, AccessibleNode>> rows;
        QHash<QString, AccessibleNode> columns;
        for (const QString &window : {QStringLiteral("Tarnwick"), notch}) {
            const auto first = tree.waitFor(window, [](const AccessibleNode &node) {
                return node.name.startsWith("Permission: ") && burstTarget(node.name).has_value();
            });
            QVERIFY2(first, qPrintable("no prompt in the tree of " + window));
            const auto column = tree.parent(*first);
            QVERIFY(column);
            columns.insert(window, *column);
            bool pinged = true;
            const bool whole = QTest::qWaitFor([&] {
                pinged = answersPing() && pinged;
                return tree.childCount(*column) >= kPrompts;
            }, 60000);
            QVERIFY2(pinged, qPrintable("no answer to a ping while " + window + " listed the prompts"));
            QVERIFY2(whole, qPrintable(QString("%1 rows of %2 in %3")
                                           .arg(tree.childCount(*column)).arg(kPrompts).arg(window)));
            for (const AccessibleNode &row : tree.children(*column)) {
                if (const auto target = burstTarget(row.name))
                    rows[window].insert(*target, row);
            }
            QCOMPARE(rows[window].size(), qsizetype(kPrompts));
        }

        // The last, the middle, the first two and twenty more, in a random order.
        const quint32 seed = answerSeed();
        qInfo("Answering in the order of seed %u (TARNWICK_TEST_SEED=%u repeats it)", seed, seed);
        QRandomGenerator random(seed);
        QList<int> picked{kPrompts - 1, kPrompts / 2, 1, 0};
        while (picked.size() < 24) {
            const int next = random.bounded(kPrompts);
            if (!picked.contains(next))
                picked.append(next);
        }
        std::shuffle(picked.begin(), picked.end(), random);
        qInfo() << "Answering" << picked;

        for (qsizetype k = 0; k < picked.size(); ++k) {
            const int target = picked[k];
            const bool deny = k % 2 == 1;
            const QString window = k % 3 == 2 ? notch : QStringLiteral("Tarnwick");
            const QString what = QString("make target-%1 (%2 of %3, %4 in %5)")
                                     .arg(target).arg(k + 1).arg(picked.size()).arg(deny ? "Deny" : "Allow", window);
            std::optional<AccessibleNode> button;
            tree.visitBelow(rows[window].value(target), [&](const AccessibleNode &node) {
                if (node.role == "push button" && node.name == (deny ? "Deny" : "Allow"))
                    button = node;
                return button.has_value();
            });
            QVERIFY2(button, qPrintable("no answer button for " + what));
            std::optional<QByteArray> answer;
            // A row that just came may not take an answer yet: press until it does.
            const bool answered = QTest::qWaitFor([&] {
                tree.doAction(*button, "Press");
                return QTest::qWaitFor([&] { return (answer = prompts->answer(target)).has_value(); }, 2000);
            }, 60000);
            QVERIFY2(answered, qPrintable("no answer to " + what));
            QVERIFY2(*answer == (deny ? AppHooks::denyBody : AppHooks::allowBody),
                     qPrintable(what + ": " + QString::fromUtf8(*answer)));
            QVERIFY2(prompts->allHeld(), qPrintable("another prompt was answered with " + what));
            QVERIFY2(answersPing(), qPrintable("no answer to a ping after " + what));
        }
        // The answered prompts leave both lists; the others stay.
        const auto leftWaiting = [&] {
            for (const QString &window : {QStringLiteral("Tarnwick"), notch}) {
                QTRY_COMPARE_WITH_TIMEOUT(tree.childCount(columns.value(window)), int(kPrompts - picked.size()), 60000);
            }
        };
        leftWaiting();
        if (QTest::currentTestFailed())
            return;
        m_box->keepScreenshot("answered-any-order");

        // By the keyboard alone: the first two rows left on the dashboard,
        // each given the focus on its Deny, then Space.
        const auto dashboard = m_box->display().findWindow("Tarnwick");
        QVERIFY(dashboard);
        QVERIFY(m_box->display().focus(dashboard->id));
        QList<int> byKeyboard;
        for (const AccessibleNode &row : tree.children(columns.value("Tarnwick"), 0, 2)) {
            const auto target = burstTarget(row.name);
            QVERIFY2(target && !picked.contains(*target), qPrintable("not a waiting prompt: " + row.name));
            byKeyboard << *target;
            std::optional<AccessibleNode> deny;
            tree.visitBelow(row, [&](const AccessibleNode &node) {
                if (node.role == "push button" && node.name == "Deny")
                    deny = node;
                return deny.has_value();
            });
            QVERIFY2(deny, qPrintable("no Deny in " + row.name));
            QVERIFY(tree.doAction(*deny, "SetFocus"));
            QTRY_VERIFY_WITH_TIMEOUT(tree.focused("Tarnwick") && tree.focused("Tarnwick")->path == deny->path, 60000);
            std::optional<QByteArray> answer;
            // Space on a row that moved up into its place a moment ago does
            // nothing: again, until it answers.
            const bool answered = QTest::qWaitFor([&] {
                m_box->display().key("space");
                return QTest::qWaitFor([&] { return (answer = prompts->answer(*target)).has_value(); }, 2000);
            }, 60000);
            QVERIFY2(answered, qPrintable(QString("Space on the Deny of make target-%1 did not answer").arg(*target)));
            QCOMPARE(*answer, AppHooks::denyBody);
            QVERIFY2(prompts->allHeld(),
                     qPrintable(QString("Space answered another prompt than make target-%1").arg(*target)));
        }
        picked << byKeyboard;

        leftWaiting();
        if (QTest::currentTestFailed())
            return;

        // The agents go: every other prompt closes.
        prompts.reset();
        for (int i = 0; i < kPingsAfter; ++i) {
            QVERIFY2(answersPing(), qPrintable(QString("no answer while the prompts closed (%1)").arg(i)));
            QTest::qWait(100);
        }
        QVERIFY(app.isRunning());
        m_box->keepScreenshot("after-burst");
    }
};

QTEST_MAIN(PromptBurstBlackBoxTest)
#include "tst_promptburstblackbox.moc"
