/*
 * Checks Storage, which keeps the program's files in one folder below the data home. readBytes()
 * and writeBytes() work on raw bytes, while load() and save() convert whole values to and from
 * JSON. A file that load() cannot read or decode is renamed with a .bad- ending, so that the next
 * save cannot destroy it. If the rename fails, the name is held back: heldBack() gives the reason
 * and writes to it fail until a rename succeeds. Each test creates its TestEnvironment before the
 * first Storage call, because that call finds and prepares the folder.
 */
#include "core/appsettings.h"
#include "core/savedaction.h"
#include "core/workspace.h"
#include "services/storage.h"
#include "support/refusedrenames.h"
#include "support/testenvironment.h"

#include <QtTest>

#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Puts a file in place without going through Storage, for contents or places that Storage itself
// would not write. The parent folder is made first, since opening a file does not create it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A missing file reads the same as an empty one, so only a comparison with non-empty bytes shows
// that the file is there.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class StorageTest : public QObject
{
    Q_OBJECT
private slots:
    void folderIsCreatedUnderTheDataHome()
    {
        TestEnvironment env;
        const QString expected = env.dataHome() + "/Tarnwick";
        // The call does more than return the path: it also creates the folder, as the next check
        // shows.
        QCOMPARE(Storage::dir(), expected);
        QVERIFY(QFileInfo(expected).isDir());
        QVERIFY(QDir(expected).isEmpty());
        QVERIFY(!QFileInfo::exists(env.dataHome() + "/Corvelle"));
    }

    void oldFolderIsMovedWhole()
    {
        TestEnvironment env;
        writeFile(env.dataHome() + "/Corvelle/settings.json", "{\"a\":1}");
        writeFile(env.dataHome() + "/Corvelle/index-v3.json", "{}");
        // The first call does the move, so the old files have to be planted before it.
        QCOMPARE(Storage::dir(), env.dataHome() + "/Tarnwick");
        QVERIFY(!QFileInfo::exists(env.dataHome() + "/Corvelle"));
        QCOMPARE(Storage::readBytes("settings.json").value_or(QByteArray()), QByteArray("{\"a\":1}"));
        // This file is never asked for by its content; finding it shows that the move takes
        // everything and not just known names.
        QVERIFY(QFileInfo::exists(Storage::filePath("index-v3.json")));
    }

    void oldFolderIsLeftAloneWhenBothExist()
    {
        TestEnvironment env;
        writeFile(env.dataHome() + "/Corvelle/settings.json", "old");
        writeFile(env.dataHome() + "/Tarnwick/actions.json", "[]");
        // Called for its effect: this is the moment at which a move would happen.
        Storage::dir();
        QCOMPARE(readFile(env.dataHome() + "/Corvelle/settings.json"), QByteArray("old"));
        // The two folders are not merged, so a file that exists only in the old one is not found.
        QVERIFY(!Storage::readBytes("settings.json"));
        QCOMPARE(Storage::readBytes("actions.json").value_or(QByteArray()), QByteArray("[]"));
    }

    void writesReplaceTheWholeFile()
    {
        TestEnvironment env;
        QVERIFY(Storage::writeBytes("[1,2,3,4,5,6]", "actions.json"));
        // The new text is 2 bytes long and the old one 13, so writing over the start of the file
        // would leave a tail behind.
        QVERIFY(Storage::writeBytes("[]", "actions.json"));
        QCOMPARE(Storage::readBytes("actions.json").value_or(QByteArray()), QByteArray("[]"));
        // No temporary files are left beside it.
        QCOMPARE(QDir(Storage::dir()).entryList(QDir::Files | QDir::Hidden), QStringList{"actions.json"});
    }

    void missingFileReadsAsNothing()
    {
        TestEnvironment env;
        QVERIFY(!Storage::readBytes("widgets.json"));
    }

    void fileNamesStayInsideTheFolder_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("empty") << "";
        QTest::newRow("parent") << "..";
        QTest::newRow("self") << ".";
        QTest::newRow("path") << "../escape.json";
    }
    void fileNamesStayInsideTheFolder()
    {
        QFETCH(QString, fileName);
        TestEnvironment env;
        // An empty path is the answer to a name that is refused.
        QVERIFY(Storage::filePath(fileName).isEmpty());
        QVERIFY(!Storage::writeBytes("x", fileName));
        // This is where "../escape.json" would end up, one level above the storage folder.
        QVERIFY(!QFileInfo::exists(env.dataHome() + "/escape.json"));
    }

    // The folder is prepared once; removing it later makes writes fail without
    // recreating it or crashing, and a read finds nothing.
    void removedFolderMakesWritesFail()
    {
        TestEnvironment env;
        QVERIFY(Storage::writeBytes("{}", "settings.json"));
        QVERIFY(QDir(Storage::dir()).removeRecursively());
        QString reason;
        QVERIFY(!Storage::writeBytes("{}", "settings.json", &reason));
        // The reason is the system's own error text, starting in lower case.
        QCOMPARE(reason, QStringLiteral("no such file or directory"));
        QVERIFY(!Storage::readBytes("settings.json"));
        // The check calls dir() again, and even this must not bring the folder back.
        QVERIFY(!QFileInfo::exists(Storage::dir()));
    }

    // A write that fails half-way (here: the file size limit) leaves the old file whole.
    void failedWriteKeepsTheOldFile()
    {
        TestEnvironment env;
        QVERIFY(Storage::writeBytes("old", "views.json"));
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Going over the limit raises SIGXFSZ, which ends the process by default. Once it is
        // ignored, the write returns an error that Storage can report.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = saved;
        // Only the soft limit is lowered, so the old value can be set again without special
        // rights. The 4096 bytes written below are far above 4.
        tiny.rlim_cur = 4;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &tiny), 0);
        QString reason;
        const bool written = Storage::writeBytes(QByteArray(4096, 'n'), "views.json", &reason);
        // The limit and the handler are restored before the checks, because a failing check
        // returns and would leave them in force for later tests.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        QVERIFY(!written);
        QCOMPARE(reason, QStringLiteral("file too large"));
        QCOMPARE(Storage::readBytes("views.json").value_or(QByteArray()), QByteArray("old"));
        // The half-written temporary file has to be gone as well.
        QCOMPARE(QDir(Storage::dir()).entryList(QDir::Files | QDir::Hidden), QStringList{"views.json"});
    }

    void unreadableFileIsMovedAside()
    {
        TestEnvironment env;
        QVERIFY(Storage::writeBytes("{broken", "settings.json"));
        const QString first = Storage::moveAside("settings.json");
        // The ending is a UTC time that is only exact to the second, so two moves can arrive at
        // the same time stamp.
        QVERIFY2(QRegularExpression(R"(/settings\.json\.bad-\d{8}T\d{6}Z$)").match(first).hasMatch(),
                 qPrintable(first));
        QCOMPARE(readFile(first), QByteArray("{broken"));
        QVERIFY(!Storage::readBytes("settings.json"));

        // A second bad file in the same second keeps the first one.
        QVERIFY(Storage::writeBytes("{also broken", "settings.json"));
        const QString second = Storage::moveAside("settings.json");
        QVERIFY(!second.isEmpty());
        QVERIFY(second != first);
        QCOMPARE(readFile(first), QByteArray("{broken"));
        QCOMPARE(readFile(second), QByteArray("{also broken"));

        // With no file to move the result is an empty path.
        QVERIFY(Storage::moveAside("missing.json").isEmpty());
    }
    void valuesComeBackAsSaved()
    {
        TestEnvironment env;
        const QList<SavedAction> actions{{QUuid::createUuid(), "Build", "cmake --build build", "~/src/app"},
                                         {QUuid::createUuid(), "Tests", "ctest", ""}};
        QVERIFY(Storage::save(actions, "actions.json"));
        // load() returns an optional; an empty one never equals a value, so this also checks that
        // loading worked.
        QCOMPARE(Storage::load<QList<SavedAction>>("actions.json"), actions);

        AppSettings settings;
        settings.monthlyBudget = 42.5;
        settings.alwaysAllowRules = {"Bash|$ ls -la"};
        QVERIFY(Storage::save(settings, "settings.json"));
        QCOMPARE(Storage::load<AppSettings>("settings.json"), settings);
    }

    // A directory that begins with "~/" is written with "\/" and reads back unchanged.
    void slashesAreEscapedAndRoundTrip()
    {
        TestEnvironment env;
        Workspace workspace;
        workspace.name = "Work";
        workspace.windows = {ViewWindow{QUuid::createUuid(), AgentKind::codex, "~/src/app"}};
        QVERIFY(Storage::save(QList<Workspace>{workspace}, "views.json"));
        // The raw bytes are searched because load() would undo the escaping and hide it.
        QVERIFY(readFile(Storage::filePath("views.json")).contains(R"("~\/src\/app")"));
        QCOMPARE(Storage::load<QList<Workspace>>("views.json"), QList<Workspace>{workspace});
    }

    void savingAgainRewritesTheFile()
    {
        TestEnvironment env;
        const QList<SavedAction> actions{{QUuid::createUuid(), "Build", "make", ""}};
        QVERIFY(Storage::save(actions, "actions.json"));
        const QByteArray first = readFile(Storage::filePath("actions.json"));
        // The file is changed behind Storage's back. Saving the same value must still write it,
        // and not be skipped because the value is unchanged.
        writeFile(Storage::filePath("actions.json"), "changed elsewhere");
        QVERIFY(Storage::save(actions, "actions.json"));
        QCOMPARE(readFile(Storage::filePath("actions.json")), first);
    }

    void unencodableValueWritesNothing()
    {
        TestEnvironment env;
        QVERIFY(Storage::save(AppSettings{}, "settings.json"));
        const QByteArray before = readFile(Storage::filePath("settings.json"));
        AppSettings broken;
        // JSON has no form for NaN or infinity, so save() has to refuse the value and leave the
        // existing file as it is.
        broken.monthlyBudget = std::nan("");
        QVERIFY(!Storage::save(broken, "settings.json"));
        broken.monthlyBudget = INFINITY;
        QVERIFY(!Storage::save(broken, "settings.json"));
        QCOMPARE(readFile(Storage::filePath("settings.json")), before);
        QCOMPARE(QDir(Storage::dir()).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.json"});
    }

    void missingFileLoadsAsNothingAndCreatesNothing()
    {
        TestEnvironment env;
        QVERIFY(!Storage::load<QList<SavedAction>>("actions.json"));
        // Neither a .bad- file nor a file with defaults may appear.
        QVERIFY(QDir(Storage::dir()).isEmpty());
    }

    void undecodableFileIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // No bytes at all is not the same as an empty list, so this file is set aside too.
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("not json") << QByteArray("[{\"id\":");
        // This is valid JSON, but an object where a list is expected.
        QTest::newRow("wrong top-level type") << QByteArray("{}");
        // The first element is complete and the second lacks fields; the whole file is rejected,
        // and the good element is not returned alone.
        QTest::newRow("one bad element") << QByteArray(
            R"([{"id":"6F1C1A4E-2B1C-4E5B-9C1A-0D9F8E7A6B5C","name":"a","command":"b","directory":""},{"name":1}])");
    }
    void undecodableFileIsKeptAside()
    {
        QFETCH(QByteArray, bytes);
        TestEnvironment env;
        writeFile(Storage::dir() + "/actions.json", bytes);
        QVERIFY(!Storage::load<QList<SavedAction>>("actions.json"));
        const QStringList files = QDir(Storage::dir()).entryList(QDir::Files | QDir::Hidden);
        // Exactly one file means that it was renamed and not copied.
        QCOMPARE(files.size(), 1);
        QVERIFY2(files.first().startsWith("actions.json.bad-"), qPrintable(files.first()));
        QCOMPARE(readFile(Storage::dir() + "/" + files.first()), bytes);

        // The defaults the caller saves next land beside the kept file.
        QVERIFY(Storage::save(QList<SavedAction>{}, "actions.json"));
        QCOMPARE(Storage::load<QList<SavedAction>>("actions.json"), QList<SavedAction>{});
        // The kept file and the newly saved one.
        QCOMPARE(QDir(Storage::dir()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    void fileWithoutReadPermissionIsKeptAside()
    {
        if (geteuid() == 0)
            QSKIP("root reads every file; run as a normal user to see this");
        TestEnvironment env;
        const QString path = Storage::dir() + "/actions.json";
        writeFile(path, "[]");
        // The file can no longer be read, but renaming needs rights on the folder and not on the
        // file, so it can still be moved aside.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        QVERIFY(!Storage::load<QList<SavedAction>>("actions.json"));
        QVERIFY(!QFile::exists(path));
        const QStringList kept = QDir(Storage::dir()).entryList({"actions.json.bad-*"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
    }

    // An unreadable file that cannot be moved aside is not ours to replace:
    // while renames fail no write touches it and the write says why; the first
    // write once they work keeps the original beside the new file.
    void unreadableFileThatCannotMoveIsNotReplaced()
    {
        TestEnvironment env;
        const QByteArray original = "[{\"name\": \"Deploy\", \"command\": ";
        const QString path = Storage::dir() + "/actions.json";
        writeFile(path, original);
        const QList<SavedAction> next{{QUuid::createUuid(), "Build", "make", ""}};
        {
            // Renames that would set a file aside fail while this object lives, and the inner
            // block ends its life before the last save.
            RefusedRenames refused;
            QVERIFY(!Storage::load<QList<SavedAction>>("actions.json"));
            // refused() counts failed attempts; loading made the first.
            QCOMPARE(refused.refused(), 1);
            const QString why = "the unreadable actions.json could not be kept aside";
            QCOMPARE(Storage::heldBack("actions.json"), why);
            QString reason;
            QVERIFY(!Storage::save(next, "actions.json", &reason));
            QCOMPARE(reason, why);
            QVERIFY(!Storage::writeBytes("[]", "actions.json"));
            // One attempt each by load(), save() and writeBytes() makes three.
            QCOMPARE(refused.refused(), 3); // the move is tried again before each write
            QCOMPARE(readFile(path), original);
            // Other files are not held back.
            QVERIFY(Storage::heldBack("settings.json").isEmpty());
            QVERIFY(Storage::save(AppSettings{}, "settings.json"));
        }
        // This save first moves the original aside and then writes the new list.
        QVERIFY(Storage::save(next, "actions.json"));
        QVERIFY(Storage::heldBack("actions.json").isEmpty());
        QCOMPARE(Storage::load<QList<SavedAction>>("actions.json"), next);
        const QStringList kept = QDir(Storage::dir()).entryList({"actions.json.bad-*"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(readFile(Storage::dir() + "/" + kept.first()), original);
        // Three files: the kept original, the new actions.json and settings.json from the inner
        // block.
        QCOMPARE(QDir(Storage::dir()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    }

    // The same with the system's own refusal: a folder without write permission.
    void readOnlyFolderHoldsTheUnreadableFile()
    {
        if (geteuid() == 0)
            QSKIP("root renames in a read-only folder; the injected refusal above covers it");
        TestEnvironment env;
        const QString path = Storage::dir() + "/settings.json";
        writeFile(path, "{broken");
        const auto writable = QFile::permissions(Storage::dir());
        // Reading and entering the folder still work, but nothing in it can be created or renamed.
        QVERIFY(QFile::setPermissions(Storage::dir(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // The results are stored and checked only after the permissions are back, since a failing
        // check would return and leave the folder read-only.
        const bool loaded = Storage::load<AppSettings>("settings.json").has_value();
        QString reason;
        const bool saved = Storage::save(AppSettings{}, "settings.json", &reason);
        QVERIFY(QFile::setPermissions(Storage::dir(), writable));
        QVERIFY(!loaded);
        QVERIFY(!saved);
        QCOMPARE(reason, QString("the unreadable settings.json could not be kept aside"));
        QCOMPARE(readFile(path), QByteArray("{broken"));

        // The folder is writable again, so this save can set the broken file aside and write the
        // defaults.
        QVERIFY(Storage::save(AppSettings{}, "settings.json"));
        const QStringList kept = QDir(Storage::dir()).entryList({"settings.json.bad-*"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(readFile(Storage::dir() + "/" + kept.first()), QByteArray("{broken"));
        QCOMPARE(Storage::load<AppSettings>("settings.json"), std::optional<AppSettings>(AppSettings{}));
    }

    // A missing file holds nothing back, with renames refused or not.
    void missingFileIsNeverHeld()
    {
        TestEnvironment env;
        RefusedRenames refused;
        QVERIFY(!Storage::load<QList<SavedAction>>("actions.json"));
        QVERIFY(Storage::heldBack("actions.json").isEmpty());
        QVERIFY(Storage::save(QList<SavedAction>{}, "actions.json"));
        // Zero attempts: with no file there, neither loading nor saving tries to set anything
        // aside.
        QCOMPARE(refused.refused(), 0);
    }
};

QTEST_GUILESS_MAIN(StorageTest)
#include "tst_storage.moc"
