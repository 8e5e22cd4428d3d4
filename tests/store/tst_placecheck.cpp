#include "store/placecheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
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
// waits, and notes each call's place and thread. Shared with the look-ups'
// threads, which may outlive the test's scope. Places ending in "/there" exist.
struct HeldLook
{
    QSemaphore go;
    QMutex mutex;
    QHash<QString, int> calls;
    QList<QThread *> threads;
    std::atomic<int> running{0};

    static PlaceCheck::Look look(const std::shared_ptr<HeldLook> &held)
    {
        return [held](const QString &path) {
            {
                QMutexLocker lock(&held->mutex);
                // Counted running in the same step as called, so a test that
                // saw the call also sees it running.
                ++held->calls[path];
                ++held->running;
                held->threads.append(QThread::currentThread());
            }
            held->go.acquire();
            --held->running;
            return path.endsWith(u"/there");
        };
    }
    int callsOf(const QString &path)
    {
        QMutexLocker lock(&mutex);
        return calls.value(path);
    }
    int totalCalls()
    {
        QMutexLocker lock(&mutex);
        int total = 0;
        for (const int each : std::as_const(calls))
            total += each;
        return total;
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
        QCOMPARE(check.answer(gone), std::optional<bool>());
        check.check(routesOf({there, file, gone}));
        QVERIFY(check.isChecking());
        QTRY_VERIFY(!check.isChecking());
        QCOMPARE(deliveredOn, QThread::currentThread());
        QCOMPARE(check.answer(there), std::optional(true));
        QCOMPARE(check.answer(file), std::optional(true));
        QCOMPARE(check.answer(gone), std::optional(false));
        QCOMPARE(check.answer(home.filePath("never asked")), std::optional<bool>());

        // A later look-up replaces the kept answer.
        QVERIFY(QDir().mkpath(gone));
        check.check(routesOf({gone}));
        QTRY_COMPARE(check.answer(gone), std::optional(true));
    }

    // However often views ask while a place's look-up hangs, it has one
    // look-up; asked again meanwhile, it is looked at once more when that ends.
    void onePlaceOneLookUpAtATime()
    {
        auto held = std::make_shared<HeldLook>();
        PlaceCheck check(HeldLook::look(held));
        QSignalSpy checked(&check, &PlaceCheck::checked);
        for (int i = 0; i < 10; ++i)
            check.check(routesOf({"/mnt/dead/there"}));
        QTRY_COMPARE(held->running.load(), 1);

        bool timerRan = false; // the event loop runs on meanwhile
        QTimer::singleShot(0, this, [&] { timerRan = true; });
        QTRY_VERIFY(timerRan);
        QCOMPARE(held->callsOf("/mnt/dead/there"), 1);
        QVERIFY(checked.isEmpty());
        QCOMPARE(check.answer("/mnt/dead/there"), std::optional<bool>());

        held->go.release();
        QTRY_COMPARE(checked.size(), 1);
        QCOMPARE(check.answer("/mnt/dead/there"), std::optional(true));
        QTRY_COMPARE(held->callsOf("/mnt/dead/there"), 2); // once more, not nine times
        held->go.release();
        QTRY_VERIFY(!check.isChecking());
        QCOMPARE(held->totalCalls(), 2);
        QMutexLocker lock(&held->mutex);
        for (QThread *thread : std::as_const(held->threads))
            QVERIFY(thread != QThread::currentThread());
    }

    // Places on a hung mount hold at most kMaxLookUps threads; the others wait
    // their turn and are looked at as threads come free.
    void hungPlacesHoldABoundedNumberOfThreads()
    {
        auto held = std::make_shared<HeldLook>();
        PlaceCheck check(HeldLook::look(held));
        QStringList places;
        for (int i = 0; i < PlaceCheck::kMaxLookUps + 3; ++i)
            places.append(QStringLiteral("/mnt/dead/%1").arg(i));
        check.check(routesOf(places));
        check.check(routesOf(places));
        QTRY_COMPARE(held->running.load(), PlaceCheck::kMaxLookUps);
        QTest::qWait(50); // time for any further thread to start by mistake
        QCOMPARE(held->totalCalls(), PlaceCheck::kMaxLookUps);

        // One ends (whichever the go-ahead wakes): the first waiting place
        // takes its thread.
        held->go.release();
        const auto oneAnswered = [&] {
            for (int i = 0; i < PlaceCheck::kMaxLookUps; ++i) {
                if (check.answer(places[i]) == std::optional(false))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY(oneAnswered());
        QTRY_COMPARE(held->callsOf(places[PlaceCheck::kMaxLookUps]), 1);
        QCOMPARE(held->running.load(), PlaceCheck::kMaxLookUps);

        held->go.release(100);
        QTRY_VERIFY(!check.isChecking());
        for (const QString &place : std::as_const(places))
            QVERIFY2(check.answer(place).has_value(), qPrintable(place));
    }
};

QTEST_GUILESS_MAIN(TestPlaceCheck)
#include "tst_placecheck.moc"
