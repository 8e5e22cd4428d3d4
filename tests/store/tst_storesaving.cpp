#include "store/savedfilewriter.h"
#include "support/refusedrenames.h"
#include "support/storefixture.h"

#include <QSemaphore>

#include <atomic>
#include <functional>
#include <csignal>

#include <sys/resource.h>

namespace {

// One of the store's saved lists: how a test changes it (the n-th change,
// with many entries so a write takes a while) and the bytes its file must hold.
struct SavedList
{
    QString fileName;
    AppStore::SavedFile file;
    std::function<void(AppStore &, int n)> change;
    std::function<QByteArray(const AppStore &)> encoded;
};

constexpr int kEntries = 2000;

const QList<SavedList> &storeLists()
{
    static const QList<SavedList> lists = {
        {"settings.json", AppStore::SavedFile::settings,
         [](AppStore &store, int n) {
             store.updateSettings([n](AppSettings &settings) {
                 settings.monthlyBudget = n;
                 settings.alwaysAllowRules.clear();
                 for (int i = 0; i < kEntries; ++i)
                     settings.alwaysAllowRules.append(QString("Bash|$ make target-%1-%2").arg(n).arg(i));
             });
         },
         [](const AppStore &store) { return encodeJson(store.settings()); }},
        {"actions.json", AppStore::SavedFile::actions,
         [](AppStore &store, int n) {
             QList<SavedAction> actions;
             for (int i = 0; i < kEntries; ++i) {
                 SavedAction action;
                 action.name = QString("Step %1.%2").arg(n).arg(i);
                 action.command = "make";
                 action.directory = "~/src/app";
                 actions.append(action);
             }
             store.setActions(actions);
         },
         [](const AppStore &store) { return encodeJson(store.actions()); }},
        {"views.json", AppStore::SavedFile::views,
         [](AppStore &store, int n) {
             QList<Workspace> workspaces;
             for (int i = 0; i < kEntries; ++i) {
                 Workspace workspace;
                 workspace.name = QString("View %1.%2").arg(n).arg(i);
                 workspaces.append(workspace);
             }
             store.setWorkspaces(workspaces);
         },
         [](const AppStore &store) { return encodeJson(store.workspaces()); }},
        {"widgets.json", AppStore::SavedFile::widgets,
         [](AppStore &store, int n) {
             store.updateWidgets([n](QList<WidgetSpec> &widgets) {
                 widgets.clear();
                 for (int i = 0; i < kEntries; ++i) {
                     WidgetSpec widget;
                     widget.x = n;
                     widget.y = i;
                     widgets.append(widget);
                 }
             });
         },
         [](const AppStore &store) { return encodeJson(store.widgets()); }},
    };
    return lists;
}

QByteArray onDisk(const QString &fileName)
{
    return Storage::readBytes(fileName).value_or(QByteArray());
}

// The saved list of the test's row (savedLists_data).
const SavedList &rowList()
{
    QFETCH(int, list);
    return storeLists().at(list);
}

// Makes the list's first change and writes it; the file as it then is.
QByteArray firstSave(AppStore &store, const SavedList &saved)
{
    saved.change(store, 1);
    store.flushSaves();
    return onDisk(saved.fileName);
}

// Writes fail while it lives: no file may grow past one byte (a full disk).
class FileSizeLimit
{
public:
    FileSizeLimit()
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = m_saved;
        tiny.rlim_cur = 1;
        m_set = setrlimit(RLIMIT_FSIZE, &tiny) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    bool isSet() const { return m_set; }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
    bool m_set = false;
};

// Runs act while no file may grow (a full disk); false when the limit could not be set.
bool whileWritesFail(const std::function<void()> &act)
{
    FileSizeLimit limit;
    if (!limit.isSet())
        return false;
    act();
    return true;
}

} // namespace

class StoreSavingTest : public QObject
{
    Q_OBJECT
private slots:
    // Saves that come while a write runs fold into one write of the newest
    // content, whichever file they are for; the files are written in the order
    // they were first saved.
    void writerFoldsWaitingSaves()
    {
        TestEnvironment env;
        QStringList written;
        SavedFileWriter writer([&written](const QString &fileName, bool saved, const QString &) {
            if (saved)
                written.append(fileName);
        });
        QSemaphore started;
        QSemaphore release;
        writer.save("a.json", [&] {
            started.release();
            release.acquire();
            return QByteArray("a1");
        });
        QVERIFY(started.tryAcquire(1, 60000)); // the first write runs and waits
        int encoded = 0;
        const auto content = [&encoded](const QByteArray &bytes) {
            return [&encoded, bytes] {
                ++encoded;
                return bytes;
            };
        };
        writer.save("b.json", content("b1"));
        writer.save("a.json", content("a2"));
        writer.save("b.json", content("b2"));
        writer.save("a.json", content("a3"));
        writer.save("c.json", content(QByteArray())); // null: nothing written, nothing told
        release.release();
        writer.flush();
        QCOMPARE(encoded, 3);
        QCOMPARE(onDisk("a.json"), QByteArray("a3"));
        QCOMPARE(onDisk("b.json"), QByteArray("b2"));
        QVERIFY(!QFile::exists(Storage::filePath("c.json")));
        QTRY_COMPARE(written, QStringList({"a.json", "b.json", "a.json"}));
    }

    // A write that fails is tried again while it fails, every few seconds
    // (here at once) and with the next save of another file; the line stays
    // until a write works, and the file then holds the change.
    void failedWriteIsTriedAgain()
    {
        TestEnvironment env;
        const QList<bool> outcomes{false, false, true, true};
        std::atomic<int> tries = 0; // counted on the writer's thread
        QList<std::pair<QString, bool>> written;
        SavedFileWriter writer(
            [&written](const QString &fileName, bool saved, const QString &) { written.append({fileName, saved}); },
            nullptr, [&](const QByteArray &bytes, const QString &fileName, QString *reason) {
                if (!outcomes.at(tries++)) {
                    *reason = "No space left on device";
                    return false;
                }
                return Storage::writeBytes(bytes, fileName, reason);
            });
        writer.setRetryInterval(10);
        writer.save("actions.json", [] { return QByteArray("[1]"); });
        QTRY_COMPARE_WITH_TIMEOUT(written.size(), 3, 60000);
        QCOMPARE(onDisk("actions.json"), QByteArray("[1]"));
        const QList<std::pair<QString, bool>> expected{
            {"actions.json", false}, {"actions.json", false}, {"actions.json", true}};
        QCOMPARE(written, expected);
        QVERIFY(!writer.hasFailed());
        QTest::qWait(100); // nothing more is tried once it is written
        writer.flush();
        QCOMPARE(tries.load(), 3);
    }

    // The next save of any file tries a failed one again; a newer save of the
    // failed file replaces it; quitting while it fails tries it once more.
    void failedWriteWithLaterSaves()
    {
        TestEnvironment env;
        bool full = true;
        QStringList tries;
        SavedFileWriter writer([](const QString &, bool, const QString &) {}, nullptr,
                               [&](const QByteArray &bytes, const QString &fileName, QString *reason) {
                                   tries.append(fileName + "=" + bytes);
                                   return !full && Storage::writeBytes(bytes, fileName, reason);
                               });
        writer.setRetryInterval(3600 * 1000); // only saves and flushes try again here
        writer.save("a.json", [] { return QByteArray("a1"); });
        writer.flush(); // a1, and its last try
        QVERIFY(writer.hasFailed());
        writer.save("b.json", [] { return QByteArray("b1"); });
        writer.flush(); // b1 then a1 (brought back by the save), and the last tries of both
        writer.save("a.json", [] { return QByteArray("a2"); });
        full = false;
        writer.flush(); // b1 comes back with a2: a1 is gone for good
        QCOMPARE(tries, QStringList({"a.json=a1", "a.json=a1", "b.json=b1", "a.json=a1", "b.json=b1", "a.json=a1",
                                     "a.json=a2", "b.json=b1"}));
        QVERIFY(!writer.hasFailed());
        QCOMPARE(onDisk("a.json"), QByteArray("a2"));
        QCOMPARE(onDisk("b.json"), QByteArray("b1"));
    }

    void savedLists_data()
    {
        QTest::addColumn<int>("list");
        for (int i = 0; i < storeLists().size(); ++i)
            QTest::newRow(qPrintable(storeLists().at(i).fileName)) << i;
    }

    // Quick changes end with the newest value on disk, written off the GUI
    // thread in the file's format.
    void savedLists()
    {
        const SavedList &saved = rowList();
        StoreFixture f;
        AppStore store(f.environment());
        for (int n = 0; n < 20; ++n)
            saved.change(store, n);
        store.flushSaves();
        QCOMPARE(onDisk(saved.fileName), saved.encoded(store));
        QCoreApplication::sendPostedEvents();
        QVERIFY(store.saveProblem(saved.file).isEmpty());
    }

    // A write that fails shows "Could not save: …" on that list only and
    // leaves the old file whole; the next write that works clears the line.
    void failedSaveKeepsTheOldFile_data() { savedLists_data(); }
    void failedSaveKeepsTheOldFile()
    {
        const SavedList &saved = rowList();
        StoreFixture f;
        AppStore store(f.environment());
        const QByteArray old = firstSave(store, saved);
        QCOMPARE(old, saved.encoded(store));
        const QStringList filesBefore = QDir(Storage::dir()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY(whileWritesFail([&] {
            saved.change(store, 2);
            store.flushSaves();
        }));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(store.saveProblem(saved.file).left(31), QString("Could not save: file too large "));
        QCOMPARE(onDisk(saved.fileName), old);
        QCOMPARE(QDir(Storage::dir()).entryList(QDir::Files | QDir::Hidden), filesBefore);
        for (const SavedList &other : storeLists()) {
            if (other.file != saved.file)
                QVERIFY(store.saveProblem(other.file).isEmpty());
        }

        saved.change(store, 3);
        store.flushSaves();
        QCOMPARE(onDisk(saved.fileName), saved.encoded(store));
        QCoreApplication::sendPostedEvents();
        QVERIFY(store.saveProblem(saved.file).isEmpty());
    }

    // An unreadable file that cannot be moved aside is shown as the reason no
    // change is saved, from the start; nothing is written over it until the
    // move works, and then the original is kept beside the new file.
    void unreadableFileIsNotReplaced_data() { savedLists_data(); }
    void unreadableFileIsNotReplaced()
    {
        const SavedList &saved = rowList();
        StoreFixture f;
        const QByteArray original = "{\"broken\": ";
        QVERIFY(Storage::writeBytes(original, saved.fileName));
        const QString expected = "Could not save: the unreadable " + saved.fileName + " could not be kept aside (";
        auto refused = std::make_unique<RefusedRenames>();
        AppStore store(f.environment());
        QCOMPARE(store.saveProblem(saved.file).left(expected.size()), expected);
        saved.change(store, 1);
        store.flushSaves();
        QCOMPARE(onDisk(saved.fileName), original);
        QVERIFY(refused->refused() >= 2);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(store.saveProblem(saved.file).left(expected.size()), expected);

        refused.reset();
        QSignalSpy problems(&store, &AppStore::saveProblemsChanged);
        saved.change(store, 2);
        store.flushSaves();
        QCOMPARE(onDisk(saved.fileName), saved.encoded(store));
        const QStringList kept = QDir(Storage::dir()).entryList({saved.fileName + ".bad-*"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(onDisk(kept.first()), original);
        QVERIFY(problems.wait(60000));
        QVERIFY(store.saveProblem(saved.file).isEmpty());
    }

    // Quitting writes what is still waiting before the application goes.
    void quitWritesWhatIsPending_data() { savedLists_data(); }
    void quitWritesWhatIsPending()
    {
        const SavedList &saved = rowList();
        StoreFixture f;
        AppStore store(f.environment());
        for (int n = 0; n < 5; ++n)
            saved.change(store, n);
        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
        const QByteArray written = onDisk(saved.fileName); // before anything else can give the writer time
        QCOMPARE(written, saved.encoded(store));
    }

    // Quitting while the write still fails loses the change, but not without
    // a word: the quit names the file and the reason, and the old file stays whole.
    void quitNamesWhatCouldNotBeSaved_data() { savedLists_data(); }
    void quitNamesWhatCouldNotBeSaved()
    {
        const SavedList &saved = rowList();
        StoreFixture f;
        AppStore store(f.environment());
        const QByteArray old = firstSave(store, saved);
        QCOMPARE(old, saved.encoded(store));
        QList<std::pair<QString, QString>> unsaved;
        QVERIFY(whileWritesFail([&] {
            saved.change(store, 2);
            unsaved = store.quit().unsaved;
        }));
        QCOMPARE(unsaved.size(), 1);
        QCOMPARE(unsaved.first().first, Storage::filePath(saved.fileName));
        QVERIFY2(unsaved.first().second.startsWith("file too large"), qPrintable(unsaved.first().second));
        QCOMPARE(onDisk(saved.fileName), old);
        // Later calls give the same outcome, without trying again.
        QCOMPARE(store.quit().unsaved, unsaved);
    }
};

QTEST_MAIN(StoreSavingTest)
#include "tst_storesaving.moc"
