// The store's scan of the agents' configuration places reads and parses
// files that can be tens of megabytes: it runs on a worker, one scan at a
// time, and its result is applied on the GUI thread. The process scan runs
// the same way on a worker of its own, and quitting waits for both.
#include "support/storefixture.h"

#include <QSemaphore>
#include <QSignalSpy>

#include <atomic>
#include <functional>

namespace {

// A scan that, once on its worker, waits until the test lets it go; it
// counts the scans and how many ran at once.
struct HeldScan
{
    QSemaphore started;
    QSemaphore release;
    std::atomic<int> scans = 0;
    std::atomic<int> running = 0;
    std::atomic<int> mostAtOnce = 0;

    // The scan for the store: find(n) is what the n-th scan (from 1) finds,
    // before it waits.
    template <typename Result>
    std::function<Result()> holding(std::function<Result(int n)> find)
    {
        return [this, find] {
            mostAtOnce = std::max(mostAtOnce.load(), ++running);
            Result found = find(++scans);
            started.release();
            release.acquire();
            --running;
            return found;
        };
    }
};

} // namespace

class RouteScanTest : public QObject
{
    Q_OBJECT
private slots:
    void scansOnAWorkerAndAppliesOnTheGuiThread()
    {
        StoreFixture f;
        AppStoreEnvironment environment = f.environment();
        std::atomic<QThread *> scannedOn = nullptr;
        const QList<AgentRoutes> found{{AgentKind::claude, 3, {{"Config", "gearshape", "/x/settings.json"}}}};
        environment.scanRoutes = [&] {
            scannedOn = QThread::currentThread();
            return found;
        };
        AppStore store(environment);
        QThread *appliedOn = nullptr;
        connect(&store, &AppStore::routesChanged, this, [&] { appliedOn = QThread::currentThread(); });
        store.refreshRoutes();
        QCOMPARE(store.routes(), QList<AgentRoutes>()); // nothing parsed in the call itself
        QTRY_COMPARE_WITH_TIMEOUT(store.routes(), found, 60000);
        QVERIFY(scannedOn.load() != nullptr);
        QVERIFY(scannedOn.load() != QThread::currentThread());
        QCOMPARE(appliedOn, QThread::currentThread());
    }

    // Scans asked for while one runs (the 4 s timer, a refresh button, a
    // file that changed) fold into one that follows it, which finds what
    // changed meanwhile; they never run side by side.
    void scansAskedMeanwhileFoldIntoOne_data()
    {
        QTest::addColumn<bool>("routes");
        QTest::newRow("routes") << true;
        QTest::newRow("processes") << false;
    }
    void scansAskedMeanwhileFoldIntoOne()
    {
        QFETCH(bool, routes);
        StoreFixture f;
        AppStoreEnvironment environment = f.environment();
        HeldScan held;
        // The n-th scan finds n: what the second finds changed while the first ran.
        if (routes)
            environment.scanRoutes = held.holding<QList<AgentRoutes>>(
                [](int n) { return QList<AgentRoutes>{{AgentKind::claude, n, {}}}; });
        else
            environment.scanProcesses = held.holding<ProcessScan>([](int n) {
                ProcessScan scan;
                scan.servers.append(DevServer{1000 + n, 3000 + n, "node", "Node", "/src/web", "1m"});
                return scan;
            });
        AppStore store(environment);
        const auto refresh = [&] { routes ? store.refreshRoutes() : store.refreshProcesses(); };
        const auto found = [&] {
            return routes ? store.routes().value(0).mcpCount : store.servers().value(0).port - 3000;
        };
        refresh();
        QVERIFY(held.started.tryAcquire(1, 60000));
        for (int i = 0; i < 5; ++i)
            refresh();
        held.release.release(2);
        QTRY_COMPARE_WITH_TIMEOUT(found(), qint64(2), 60000);
        QCOMPARE(held.scans.load(), 2);
        QCOMPARE(held.mostAtOnce.load(), 1);
    }

    // A process scan stuck in /proc holds up neither the route scans nor the
    // next process scan's request (it waits, folded, for the stuck one).
    void stuckProcessScanDoesNotHoldUpRouteScans()
    {
        StoreFixture f;
        AppStoreEnvironment environment = f.environment();
        HeldScan stuck;
        environment.scanProcesses = stuck.holding<ProcessScan>([](int) { return ProcessScan(); });
        const QList<AgentRoutes> found{{AgentKind::codex, 1, {}}};
        environment.scanRoutes = [&] { return found; };
        AppStore store(environment);
        store.refreshProcesses();
        QVERIFY(stuck.started.tryAcquire(1, 60000));
        store.refreshProcesses();
        store.refreshRoutes();
        QTRY_COMPARE_WITH_TIMEOUT(store.routes(), found, 60000);
        stuck.release.release(2);
    }

    // Quitting drops the scans asked for and waits for those that run, so no
    // scan is at work once it returns; a scan stuck past the wait is named
    // as such, and nothing of the store starts a scan afterwards.
    void quitWaitsForRunningScans()
    {
        StoreFixture f;
        AppStoreEnvironment environment = f.environment();
        QSemaphore started;
        QSemaphore release;
        std::atomic<int> processScans = 0;
        std::atomic<int> routeScans = 0;
        std::atomic<int> running = 0;
        const auto slowly = [&](std::atomic<int> &count) {
            ++running;
            ++count;
            started.release();
            release.acquire();
            QThread::msleep(200); // the rest of a slow scan
            --running;
        };
        environment.scanProcesses = [&] {
            slowly(processScans);
            return ProcessScan();
        };
        environment.scanRoutes = [&] {
            slowly(routeScans);
            return QList<AgentRoutes>();
        };
        AppStore store(environment);
        store.refreshProcesses();
        store.refreshRoutes();
        QVERIFY(started.tryAcquire(2, 60000));
        store.refreshProcesses(); // follow-ups, dropped by the quit
        store.refreshRoutes();
        release.release(2);
        const AppStore::QuitOutcome &outcome = store.quit();
        QVERIFY(outcome.workersEnded);
        QCOMPARE(running.load(), 0);
        QCoreApplication::sendPostedEvents();
        store.refreshProcesses();
        store.refreshRoutes();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(processScans.load(), 1);
        QCOMPARE(routeScans.load(), 1);
        QVERIFY(outcome.unsaved.isEmpty());
    }

    void quitNamesAScanStuckPastTheWait()
    {
        StoreFixture f;
        AppStoreEnvironment environment = f.environment();
        HeldScan stuck;
        environment.scanProcesses = stuck.holding<ProcessScan>([](int) { return ProcessScan(); });
        AppStore store(environment);
        store.refreshProcesses();
        QVERIFY(stuck.started.tryAcquire(1, 60000));
        QVERIFY(!store.quit().workersEnded);
        stuck.release.release(); // the store waits for it when it goes
    }
};

QTEST_MAIN(RouteScanTest)
#include "tst_routescan.moc"
