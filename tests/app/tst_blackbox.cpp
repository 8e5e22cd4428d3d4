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
    static bool available()
    {
        return !QStandardPaths::findExecutable("Xvfb").isEmpty() && !QStandardPaths::findExecutable("xwininfo").isEmpty();
    }

    // Xvfb picks a free display itself (-displayfd) and names it once it takes
    // connections. Guessing a number can collide with another machine user's
    // server: the abstract socket namespace is shared even where /tmp is not,
    // and clients try the abstract socket first.
    bool start()
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            m_server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp", "-noreset"});
            if (!m_server.waitForStarted(5000))
                continue;
            QByteArray number;
            QElapsedTimer clock;
            clock.start();
            while (!number.contains('\n') && clock.elapsed() < 15000 && m_server.state() == QProcess::Running) {
                m_server.waitForReadyRead(500);
                number += m_server.readAllStandardOutput();
            }
            bool ok = false;
            const int n = number.trimmed().toInt(&ok);
            if (ok) {
                m_name = QStringLiteral(":%1").arg(n);
                if (answers())
                    return true;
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

    bool answers() const
    {
        QProcess info;
        info.setProcessEnvironment(displayEnvironment());
        info.start("xwininfo", {"-root"});
        return info.waitForFinished(10000) && info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0;
    }

    // Titles of the mapped top-level windows.
    QStringList visibleTitles() const
    {
        QProcess info;
        info.setProcessEnvironment(displayEnvironment());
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
    QProcessEnvironment displayEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_name);
        env.remove("XAUTHORITY");
        return env;
    }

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
        env.remove("XAUTHORITY");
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
        if (!XvfbDisplay::available())
            QSKIP("Xvfb and xwininfo are needed (scripts/deps.sh installs them)");
        m_display = std::make_unique<XvfbDisplay>();
        QVERIFY2(m_display->start(), "Xvfb did not start a display that answers");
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
