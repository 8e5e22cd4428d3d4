// Starts the real application under Xvfb, as a user would, with a home folder
// of its own, and watches it from outside: its process, its windows (through
// xwininfo) and the files it writes.
#include "support/testenvironment.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

namespace {

class XvfbDisplay
{
public:
    bool start()
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xwininfo").isEmpty())
            return false;
        for (int n = 90 + QRandomGenerator::global()->bounded(200); n < 400; ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            m_name = QStringLiteral(":%1").arg(n);
            m_server.start("Xvfb", {m_name, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"});
            if (!m_server.waitForStarted(3000))
                return false;
            for (int i = 0; i < 50; ++i) {
                if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                    return true;
                QTest::qWait(100);
            }
            m_server.kill();
            m_server.waitForFinished();
        }
        return false;
    }
    ~XvfbDisplay()
    {
        m_server.terminate();
        m_server.waitForFinished(3000);
    }
    QString name() const { return m_name; }

    // Titles of the mapped top-level windows.
    QStringList visibleTitles() const
    {
        QProcess info;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_name);
        info.setProcessEnvironment(env);
        info.start("xwininfo", {"-root", "-tree"});
        info.waitForFinished(5000);
        QStringList titles;
        const QRegularExpression line("0x[0-9a-f]+ \"([^\"]*)\":.*\\s(\\d+)x(\\d+)\\+");
        for (const QString &row : QString::fromUtf8(info.readAllStandardOutput()).split('\n')) {
            const auto m = line.match(row);
            if (m.hasMatch() && m.captured(2).toInt() > 100)
                titles << m.captured(1);
        }
        return titles;
    }
    bool dashboardShown() const { return visibleTitles().contains("Tarnwick"); }

private:
    QProcess m_server;
    QString m_name;
};

} // namespace

class BlackBoxTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<XvfbDisplay> m_display;
    std::unique_ptr<TestEnvironment> m_env;

    std::unique_ptr<QProcess> launch(const QStringList &args = {})
    {
        auto app = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_display->name());
        env.insert("QT_QPA_PLATFORM", "xcb");
        for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
            env.insert(name, qEnvironmentVariable(name));
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        app->setProcessEnvironment(env);
        app->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app->start(TARNWICK_APP_PATH, args);
        return app;
    }

    static void stop(QProcess &app)
    {
        app.terminate();
        if (!app.waitForFinished(3000)) {
            app.kill();
            app.waitForFinished();
        }
    }

private slots:
    void init()
    {
        m_display = std::make_unique<XvfbDisplay>();
        if (!m_display->start())
            QSKIP("Xvfb and xwininfo are needed (scripts/deps.sh installs them)");
        m_env = std::make_unique<TestEnvironment>();
    }
    void cleanup()
    {
        m_env.reset();
        m_display.reset();
    }

    void firstLaunchOpensDashboardOnce()
    {
        auto app = launch();
        QVERIFY(app->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(m_display->dashboardShown(), 10000);
        QCOMPARE(app->state(), QProcess::Running);
        stop(*app);

        // "launchedBefore" is now set: the next launch stays in the tray.
        auto again = launch();
        QVERIFY(again->waitForStarted());
        QTest::qWait(1500);
        QCOMPARE(again->state(), QProcess::Running);
        QVERIFY(!m_display->dashboardShown());
        stop(*again);
    }

    void secondStartShowsFirstDashboardAndExits()
    {
        // Not a first launch, so the first instance opens no window by itself.
        m_env->writeHomeFile("../config/Tarnwick/Tarnwick.conf", "[General]\nlaunchedBefore=true\n");
        auto first = launch();
        QVERIFY(first->waitForStarted());
        QTest::qWait(1500);
        QCOMPARE(first->state(), QProcess::Running);
        QVERIFY(!m_display->dashboardShown());

        QElapsedTimer clock;
        clock.start();
        auto second = launch();
        QVERIFY(second->waitForFinished(2000));
        QVERIFY(clock.elapsed() < 2000);
        QCOMPARE(second->exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_display->dashboardShown(), 5000);
        QCOMPARE(first->state(), QProcess::Running);
        stop(*first);
    }

    void pageArgumentOpensDashboard()
    {
        m_env->writeHomeFile("../config/Tarnwick/Tarnwick.conf", "[General]\nlaunchedBefore=true\n");
        auto app = launch({"-page", "Settings"});
        QVERIFY(app->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(m_display->dashboardShown(), 10000);
        stop(*app);
    }
};

QTEST_GUILESS_MAIN(BlackBoxTest)
#include "tst_blackbox.moc"
