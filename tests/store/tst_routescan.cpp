// The store's scan of the agents' configuration places reads and parses
// files that can be tens of megabytes: it runs on a worker, one scan at a
// time, and its result is applied on the GUI thread.
#include "support/storefixture.h"

#include <QSemaphore>
#include <QSignalSpy>

#include <atomic>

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

    // Scans asked for while one runs fold into one that follows it, and it
    // finds what changed meanwhile.
    void scansAskedMeanwhileFoldIntoOne()
    {
        StoreFixture f;
        AppStoreEnvironment environment = f.environment();
        QSemaphore started;
        QSemaphore release;
        std::atomic<int> scans = 0;
        std::atomic<int> running = 0;
        std::atomic<int> mostAtOnce = 0;
        std::atomic<qint64> servers = 1;
        environment.scanRoutes = [&] {
            mostAtOnce = std::max(mostAtOnce.load(), ++running);
            ++scans;
            const QList<AgentRoutes> routes{{AgentKind::claude, servers.load(), {}}};
            started.release();
            release.acquire();
            --running;
            return routes;
        };
        AppStore store(environment);
        store.refreshRoutes();
        QVERIFY(started.tryAcquire(1, 60000));
        servers = 2; // the file changes while the first scan runs
        store.refreshRoutes();
        store.refreshRoutes();
        store.refreshRoutes();
        release.release(2);
        QTRY_COMPARE_WITH_TIMEOUT(store.routes().value(0).mcpCount, qint64(2), 60000);
        QCOMPARE(scans.load(), 2);
        QCOMPARE(mostAtOnce.load(), 1);
    }
};

QTEST_MAIN(RouteScanTest)
#include "tst_routescan.moc"
