// Starts the real application under Xvfb, as a user would, with a home folder
// of its own, and watches it from outside: its process, its windows and the
// files it writes.
#include "app/singleinstance.h"
#include "core/appsettings.h"
#include "services/storage.h"
#include "support/blackbox/apphooks.h"
#include "support/blackbox/blackbox.h"

#include <QtTest>

#include <csignal>

namespace {

constexpr auto dashboardTitle = "Tarnwick";
const QByteArray notFirstLaunch = "[General]\nlaunchedBefore=true\n";
// Generous: a loaded machine (or a sanitizer build) starts the app slowly.
constexpr int kStartMs = 60000;
constexpr int kExitMs = 60000;

// One assistant reply in a Claude Code transcript, so the index has something to keep.
const QByteArray transcriptLine =
    R"({"type":"assistant","sessionId":"s1","cwd":"/src/web","timestamp":"2026-01-05T10:00:00.000Z",)"
    R"("message":{"id":"m-1","model":"claude-sonnet-4-5","usage":{"input_tokens":1000,"output_tokens":200},)"
    R"("content":[{"type":"text","text":"Done"}]}})"
    "\n";

} // namespace

class BlackBoxTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<BlackBox> m_box;

    bool dashboardShown() const { return m_box->display().windowShown(dashboardTitle); }

    // The running instance answers on its single-instance socket only once its
    // event loop runs, that is after it has finished launching: by then a
    // dashboard it meant to open has been shown.
    static bool waitUntilAnswering(AppProcess &app, int timeoutMs = kStartMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (app.isRunning() && !deadline.hasExpired()) {
            if (SingleInstance().sendToPrimary("ping", 1000))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

private slots:
    void init()
    {
        m_box = std::make_unique<BlackBox>();
        BLACKBOX_START(*m_box);
    }
    void cleanup() { m_box.reset(); }

    void firstLaunchOpensDashboardOnce()
    {
        AppProcess &app = m_box->launch();
        QVERIFY(app.waitForStarted());
        QVERIFY(m_box->display().waitForWindow(dashboardTitle, kStartMs));
        QVERIFY(app.isRunning());
        app.stop();

        // "launchedBefore" is now set: the next launch stays in the tray.
        AppProcess &again = m_box->launch();
        QVERIFY(again.waitForStarted());
        QVERIFY(waitUntilAnswering(again));
        QVERIFY(again.isRunning());
        QVERIFY(!dashboardShown());
    }

    void secondStartShowsFirstDashboardAndExits()
    {
        // Not a first launch, so the first instance opens no window by itself.
        m_box->fixture().writeHomeFile("../config/Tarnwick/Tarnwick.conf", notFirstLaunch);
        AppProcess &first = m_box->launch();
        QVERIFY(first.waitForStarted());
        QVERIFY(waitUntilAnswering(first));
        QVERIFY(first.isRunning());
        QVERIFY(!dashboardShown());

        // It exits once the first instance has answered (the answer, not a
        // time limit, is what is waited for).
        AppProcess &second = m_box->launch();
        QVERIFY(second.waitForExit(kExitMs));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(m_box->display().waitForWindow(dashboardTitle, kStartMs));
        QVERIFY(first.isRunning());
    }

    // SIGTERM, SIGINT and SIGHUP take the Quit path: exit status 0, the
    // index cache written, and the lock given back for the next start.
    void signalsQuitLikeQuit_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void signalsQuitLikeQuit()
    {
        QFETCH(int, signal);
        m_box->fixture().writeHomeFile("../config/Tarnwick/Tarnwick.conf", notFirstLaunch);
        m_box->fixture().writeHomeFile(".claude/projects/-src-web/s1.jsonl", transcriptLine);
        const QString cache = m_box->fixture().dataHome() + "/Tarnwick/index-v3.json";
        AppProcess &app = m_box->launch();
        QVERIFY(app.waitForStarted());
        QVERIFY(waitUntilAnswering(app));
        QCOMPARE(::kill(pid_t(app.process().processId()), signal), 0);
        QVERIFY(app.waitForExit(kExitMs));
        QVERIFY(!app.crashed());
        QCOMPARE(app.exitCode(), 0);
        QVERIFY(QFileInfo(cache).size() > 0);

        AppProcess &again = m_box->launch();
        QVERIFY(again.waitForStarted());
        QVERIFY(waitUntilAnswering(again));
    }

    // A setting changed a moment before SIGTERM is on disk afterwards: the
    // "Always allow" answer reaches the hook after the rule is in the store,
    // and the signal follows at once.
    void changeJustBeforeSigtermIsSaved()
    {
        AppHooks hooks(m_box->fixture(), m_box->hookPort());
        AppProcess &app = m_box->launch();
        QVERIFY(app.waitForStarted());
        QVERIFY(hooks.waitForListener());
        auto prompt = hooks.ask(bashPrompt("make release", "term-1"));
        QVERIFY(m_box->display().waitForWindow("Tarnwick notch", kStartMs));
        const QRect upper(0, 0, m_box->display().screen().width, m_box->display().screen().height / 2);
        const auto allow = m_box->display().waitForColour(upper, answerColour(DS::green()), kAnswerTolerance, kStartMs);
        QVERIFY2(allow, "the permission card did not show");
        // A click into the card's text gives the panel the keys; they arm a
        // moment later, so the key is pressed until the answer comes.
        QVERIFY(m_box->display().click(*allow + QPoint(84, -26)));
        QDeadlineTimer deadline(kStartMs);
        while (!prompt->answered() && !deadline.hasExpired()) {
            QVERIFY(m_box->display().key("ctrl+shift+y"));
            (void)QTest::qWaitFor([&] { return prompt->answered(); }, 400);
        }
        QVERIFY(prompt->answered());
        QCOMPARE(::kill(pid_t(app.process().processId()), SIGTERM), 0);
        QVERIFY(app.waitForExit(kExitMs));
        QCOMPARE(app.exitCode(), 0);
        QVERIFY(prompt->body().contains("\"allow\""));
        const auto settings = Storage::load<AppSettings>("settings.json");
        QVERIFY(settings);
        QCOMPARE(settings->alwaysAllowRules, QStringList({"Bash|$ make release"}));
    }

    void pageArgumentOpensDashboard()
    {
        m_box->fixture().writeHomeFile("../config/Tarnwick/Tarnwick.conf", notFirstLaunch);
        AppProcess &app = m_box->launch({"-page", "Settings"});
        QVERIFY(app.waitForStarted());
        QVERIFY(m_box->display().waitForWindow(dashboardTitle, kStartMs));
    }
};

QTEST_GUILESS_MAIN(BlackBoxTest)
#include "tst_blackbox.moc"
