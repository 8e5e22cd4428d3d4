#include "store/placecheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

QList<AgentRoutes> routesOf(const QStringList &paths)
{
    AgentRoutes routes;
    for (const QString &path : paths)
        routes.items.append(RouteItem{QFileInfo(path).fileName(), QStringLiteral("folder"), path});
    return {routes};
}

// A look-up that waits for the test's go-ahead, as a stat on a dead mount
// waits, and notes the routes and the thread of each call.
struct HeldLook
{
    QSemaphore go;
    std::atomic<int> calls{0};
    QMutex mutex;
    QList<QList<AgentRoutes>> seen;
    QList<QThread *> threads;

    PlaceCheck::Look look()
    {
        return [this](const QList<AgentRoutes> &routes) {
            {
                QMutexLocker lock(&mutex);
                seen.append(routes);
                threads.append(QThread::currentThread());
            }
            ++calls;
            go.acquire();
            QSet<QString> existing;
            for (const RouteItem &item : routes.first().items)
                existing.insert(item.path);
            return existing;
        };
    }
};

} // namespace

class TestPlaceCheck : public QObject
{
    Q_OBJECT
private slots:
    // The file system's answer, delivered on the GUI thread and kept per place.
    void answersExistingAndMissingOnTheGuiThread()
    {
        QTemporaryDir home;
        const QString there = home.filePath("skills");
        const QString file = home.filePath("CLAUDE.md");
        const QString gone = home.filePath("commands");
        QVERIFY(QDir().mkpath(there));
        QFile rules(file);
        QVERIFY(rules.open(QIODevice::WriteOnly));
        rules.close();

        PlaceCheck check;
        QThread *deliveredOn = nullptr;
        connect(&check, &PlaceCheck::checked, this, [&] { deliveredOn = QThread::currentThread(); });
        QSignalSpy checked(&check, &PlaceCheck::checked);
        QCOMPARE(PlaceCheck::lastAnswer(gone), std::optional<bool>());
        check.check(routesOf({there, file, gone}));
        QVERIFY(check.isChecking());
        QVERIFY(checked.isEmpty());
        QTRY_COMPARE(checked.size(), 1);
        QVERIFY(!check.isChecking());
        QCOMPARE(deliveredOn, QThread::currentThread());
        QCOMPARE(checked.first().first().value<QSet<QString>>(), (QSet<QString>{there, file}));
        QCOMPARE(check.existing(), (QSet<QString>{there, file}));
        QCOMPARE(PlaceCheck::lastAnswer(there), std::optional(true));
        QCOMPARE(PlaceCheck::lastAnswer(gone), std::optional(false));

        // A later look-up, by any check, replaces the kept answer.
        QVERIFY(QDir().mkpath(gone));
        PlaceCheck another;
        QSignalSpy again(&another, &PlaceCheck::checked);
        another.check(routesOf({gone}));
        QTRY_COMPARE(again.size(), 1);
        QCOMPARE(PlaceCheck::lastAnswer(gone), std::optional(true));
    }

    // A look-up that hangs holds neither the caller nor the event loop; asked
    // again meanwhile, the check looks once more, at the newest routes only.
    void slowLookUpBlocksNothing()
    {
        HeldLook held;
        PlaceCheck check(held.look());
        QSignalSpy checked(&check, &PlaceCheck::checked);
        check.check(routesOf({"/slow/first"}));
        QTRY_COMPARE(held.calls.load(), 1);

        bool timerRan = false;
        QTimer::singleShot(0, this, [&] { timerRan = true; });
        QTRY_VERIFY(timerRan);
        check.check(routesOf({"/slow/second"}));
        check.check(routesOf({"/slow/third"}));
        QVERIFY(check.isChecking());
        QCOMPARE(held.calls.load(), 1);
        QVERIFY(checked.isEmpty());
        QCOMPARE(PlaceCheck::lastAnswer("/slow/first"), std::optional<bool>());

        held.go.release();
        QTRY_COMPARE(checked.size(), 1);
        QCOMPARE(check.existing(), QSet<QString>{"/slow/first"});
        QTRY_COMPARE(held.calls.load(), 2);
        held.go.release();
        QTRY_COMPARE(checked.size(), 2);
        QVERIFY(!check.isChecking());
        QCOMPARE(check.existing(), QSet<QString>{"/slow/third"});
        QMutexLocker lock(&held.mutex);
        QCOMPARE(held.seen.size(), 2);
        QCOMPARE(held.seen.last(), routesOf({"/slow/third"}));
        for (QThread *thread : std::as_const(held.threads))
            QVERIFY(thread != QThread::currentThread());
    }

    // A check gone before its look-up ends hears nothing of it, and keeps nothing.
    void checkGoneBeforeTheAnswer()
    {
        HeldLook held;
        auto check = std::make_unique<PlaceCheck>(held.look());
        check->check(routesOf({"/slow/orphan"}));
        QTRY_COMPARE(held.calls.load(), 1);
        check.reset();
        held.go.release();
        // The answer's queued call comes and goes.
        QTest::qWait(50);
        QCoreApplication::processEvents();
        QCOMPARE(PlaceCheck::lastAnswer("/slow/orphan"), std::optional<bool>());
    }
};

QTEST_GUILESS_MAIN(TestPlaceCheck)
#include "tst_placecheck.moc"
