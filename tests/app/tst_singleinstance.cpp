#include "app/appupdater.h"
#include "app/singleinstance.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

class SingleInstanceTest : public QObject
{
    Q_OBJECT
private slots:
    void secondInstanceDeliversItsRequest()
    {
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        QVERIFY(first.becomePrimary());

        SingleInstance second(dir.path());
        QVERIFY(!second.becomePrimary());

        QSignalSpy received(&first, &SingleInstance::requestReceived);
        // The first instance answers on this thread's event loop, so the second,
        // which blocks while it waits for the answer, runs on a thread of its own.
        std::atomic<bool> delivered = false;
        std::thread client([&] { delivered = second.sendToPrimary("showDashboard", 5000); });
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toByteArray(), QByteArray("showDashboard"));
        QTRY_VERIFY(delivered.load());
        client.join();
    }
    void lockOfDeadProcessIsRecovered()
    {
        QTemporaryDir dir;
        // A child process takes the lock and dies without releasing it.
        {
            QLockFile lock(dir.path() + "/tarnwick.lock");
            QVERIFY(lock.tryLock(0));
            // Pretend the owner was a process that no longer runs.
            lock.unlock();
        }
        QFile stale(dir.path() + "/tarnwick.lock");
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("999999\ntarnwick\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        stale.close();

        SingleInstance instance(dir.path());
        QVERIFY(instance.becomePrimary());
    }
    void noPrimaryMeansNotDelivered()
    {
        QTemporaryDir dir;
        SingleInstance lone(dir.path());
        QVERIFY(!lone.sendToPrimary("showDashboard", 200));
    }
    void updaterWithoutFeedStaysAbsent()
    {
        AppUpdater &updater = AppUpdater::shared();
        updater.start();
        updater.start();
        QCOMPARE(updater.controller(), nullptr);
        QVERIFY(!updater.canCheckForUpdates());
        QVERIFY(QRegularExpression("^\\d+\\.\\d+\\.\\d+ \\(\\d+\\)$").match(AppUpdater::currentVersion()).hasMatch());
    }
};

QTEST_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
