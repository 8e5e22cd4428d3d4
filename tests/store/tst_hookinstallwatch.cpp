#include "store/hookinstallwatch.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>

namespace {
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}
} // namespace

class TestHookInstallWatch : public QObject
{
    Q_OBJECT
private slots:
    // The file is searched once per version, never on the watch's own thread;
    // an unchanged file costs a look at its size and time only.
    void searchesOnlyAChangedFileOffThisThread()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.json");
        writeFile(path, "{\"hooks\":{}}");
        std::atomic<int> searches = 0;
        std::atomic<bool> onOwnThread = false;
        QThread *own = QThread::currentThread();
        HookInstallWatch watch(path, [&] {
            ++searches;
            if (QThread::currentThread() == own)
                onOwnThread = true;
            return QFile(path).size() > 20;
        });
        QSignalSpy checked(&watch, &HookInstallWatch::checked);

        watch.check();
        QVERIFY(checked.wait(5000));
        QCOMPARE(checked.takeFirst().at(0).toBool(), false);
        QCOMPARE(searches.load(), 1);

        watch.check(); // same size and time: nothing read
        QCOMPARE(searches.load(), 1);
        QVERIFY(checked.isEmpty());

        writeFile(path, "{\"hooks\":{\"PreToolUse\":[]}} # tarnwick");
        watch.check();
        watch.check(); // one search at a time
        QVERIFY(checked.wait(5000));
        QCOMPARE(checked.takeFirst().at(0).toBool(), true);
        QCOMPARE(searches.load(), 2);
        QVERIFY(!onOwnThread);

        QFile::remove(path);
        watch.check();
        QVERIFY(checked.wait(5000));
        QCOMPARE(searches.load(), 3);
    }

    // The program set the state itself (Connect, Disconnect) while a search of
    // the older file ran: that search's answer is dropped, and the next check
    // reads the file again even though it looks the same.
    void answerFromBeforeTheProgramsOwnChangeIsDropped()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.json");
        writeFile(path, "{}");
        std::atomic<int> searches = 0;
        std::atomic<bool> release = false;
        std::atomic<bool> firstEnded = false;
        HookInstallWatch watch(path, [&] {
            if (++searches == 1) {
                while (!release)
                    QThread::msleep(1);
                firstEnded = true;
                return true; // what the file said before the change
            }
            return false;
        });
        QSignalSpy checked(&watch, &HookInstallWatch::checked);
        watch.check();
        QTRY_COMPARE(searches.load(), 1);

        watch.supersede();
        watch.check(); // not held up by the search that no longer counts
        QTRY_COMPARE(checked.size(), 1);
        QCOMPARE(checked.first().at(0).toBool(), false);

        release = true;
        QTRY_VERIFY(firstEnded.load());
        QTest::qWait(50); // time for the dropped answer's queued call
        QCoreApplication::processEvents();
        QCOMPARE(checked.size(), 1);

        watch.check(); // the file is as the last search saw it
        QCOMPARE(searches.load(), 2);
    }

    // A watch that goes while its search runs gets no answer delivered.
    void goingWhileSearchingIsSafe()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.json");
        writeFile(path, "{}");
        std::atomic<bool> release = false;
        std::atomic<bool> finished = false;
        {
            HookInstallWatch watch(path, [&] {
                while (!release)
                    QThread::msleep(1);
                finished = true;
                return true;
            });
            watch.check();
        }
        release = true;
        QTRY_VERIFY(finished.load());
        QCoreApplication::processEvents();
    }
};

QTEST_GUILESS_MAIN(TestHookInstallWatch)
#include "tst_hookinstallwatch.moc"
