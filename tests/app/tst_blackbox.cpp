// Starts the real application under Xvfb, as a user would, with a home folder
// of its own, and watches it from outside: its process, its windows and the
// files it writes.
#include "app/singleinstance.h"
#include "support/blackbox/blackbox.h"

#include <QtTest>

namespace {

constexpr auto dashboardTitle = "Tarnwick";
const QByteArray notFirstLaunch = "[General]\nlaunchedBefore=true\n";

} // namespace

class BlackBoxTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<BlackBox> m_box;

    bool dashboardShown() const { return m_box->display().windowShown(dashboardTitle); }

    // The running instance answers on its single-instance socket only once its
    // event loop runs, that is after it has finished launching: by then a
    // dashboard it meant to open has been shown.
    static bool waitUntilAnswering(AppProcess &app, int timeoutMs = 10000)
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
        QVERIFY(m_box->display().waitForWindow(dashboardTitle, 10000));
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

        QElapsedTimer clock;
        clock.start();
        AppProcess &second = m_box->launch();
        QVERIFY(second.waitForExit(2000));
        QVERIFY(clock.elapsed() < 2000);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(m_box->display().waitForWindow(dashboardTitle, 5000));
        QVERIFY(first.isRunning());
    }

    void pageArgumentOpensDashboard()
    {
        m_box->fixture().writeHomeFile("../config/Tarnwick/Tarnwick.conf", notFirstLaunch);
        AppProcess &app = m_box->launch({"-page", "Settings"});
        QVERIFY(app.waitForStarted());
        QVERIFY(m_box->display().waitForWindow(dashboardTitle, 10000));
    }
};

QTEST_GUILESS_MAIN(BlackBoxTest)
#include "tst_blackbox.moc"
