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

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// What a sanitizer, Qt or the C++ runtime writes when the exit goes wrong.
QStringList faultsIn(const QByteArray &errors)
{
    QStringList found;
    for (const QByteArray &line : errors.split('\n')) {
        for (const char *mark : {"AddressSanitizer", "runtime error:", "destroying locked mutex", "terminate called",
                                 "caught an exception"}) {
            if (line.contains(mark))
                found.append(QString::fromUtf8(line));
        }
    }
    return found;
}

bool listens(quint16 port)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    return probe.waitForConnected(30000);
}

// A named pipe in the fixture home that a scan of the app opens and then
// reads: the scan waits for a writer, and then for the writer to close it, as
// a read on a hung file system waits.
class StuckFile
{
public:
    explicit StuckFile(const QString &path) : m_path(path)
    {
        QDir().mkpath(QFileInfo(path).path());
        m_made = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    }
    ~StuckFile() { release(); }
    bool made() const { return m_made; }

    // Waits until the app has the pipe open, then holds it at the read.
    bool waitForReader(int timeoutMs)
    {
        return QTest::qWaitFor(
            [&] {
                // Opening for writing without waiting works only while a reader has it open.
                m_writer = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                return m_writer >= 0;
            },
            timeoutMs);
    }
    // The read ends: the scan goes on.
    void release()
    {
        if (m_writer >= 0)
            ::close(m_writer);
        m_writer = -1;
    }

private:
    QString m_path;
    bool m_made = false;
    int m_writer = -1;
};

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

    // A signal that comes while a process scan and a route scan are stuck in
    // their reads takes the same clean path: the listener closes, the quit
    // waits for the scans (which end here once the reads do, or are left
    // behind when they stay stuck past the wait), nothing of the app runs
    // while the exit cleans up, and the status is 0 without any report.
    void signalQuitsWhileScansAreStuck_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("scansEnd");
        for (const auto &[name, signal] : {std::pair("SIGTERM", SIGTERM), {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}}) {
            QTest::addRow("%s, scans end during the quit", name) << signal << true;
            QTest::addRow("%s, scans stay stuck", name) << signal << false;
        }
    }
    void signalQuitsWhileScansAreStuck()
    {
        QFETCH(int, signal);
        QFETCH(bool, scansEnd);
        const quint16 port = freeHookPort();
        AppHooks hooks(m_box->fixture(), port);
        const QString home = m_box->fixture().home();
        // The route scan reads Claude Code's ~/.claude.json; the process scan
        // the live-session files.
        StuckFile routes(home + "/.claude.json");
        StuckFile liveSession(home + "/.claude/sessions/4242.json");
        QVERIFY(routes.made() && liveSession.made());
        const QString errors = m_box->fixture().root() + "/stderr.txt";
        AppProcess &app = m_box->launchProgram("/bin/sh", {"-c", "exec \"$0\" 2>\"$1\"", BlackBox::appPath(), errors});
        QVERIFY(app.waitForStarted());
        QVERIFY(hooks.waitForListener());
        QVERIFY2(routes.waitForReader(kStartMs), "no route scan began");
        QVERIFY2(liveSession.waitForReader(kStartMs), "no process scan began");

        QCOMPARE(::kill(pid_t(app.process().processId()), signal), 0);
        if (scansEnd) {
            // The listener closes first on the quit path: by then the quit
            // is under way, with both scans still in their reads.
            QVERIFY(QTest::qWaitFor([&] { return !listens(port); }, kExitMs));
            routes.release();
            liveSession.release();
        }
        QVERIFY(app.waitForExit(kExitMs));
        QFile log(errors);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray written = log.readAll();
        QVERIFY2(faultsIn(written).isEmpty(), written.constData());
        QVERIFY(!app.crashed());
        QCOMPARE(app.exitCode(), 0);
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
