/*
 * Runs the hook installer against real files in a temporary home and config folder: installing,
 * upgrading and removing entries in settings.json, the backup beside it, and the token files the
 * commands rely on. init() makes a fresh environment with a known token before each test, and
 * cleanup() drops the installer's test callback and then the environment. That callback runs just
 * before the settings file is replaced, and the tests use it to change the file at the worst
 * moment or to hold a thread there. Results are read back from disk, as bytes, JSON or permission
 * bits.
 */
#include "services/hookinstaller.h"
#include "services/hooktoken.h"

#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSettings>
#include <QThread>
#include <QtTest>

#include <sys/stat.h>

namespace {

// 48 lowercase hex digits, the same form as a newly made token in tokenRule(), so the installer
// keeps it instead of replacing it.
const QString knownToken = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef");
constexpr int port = 47823;

// A fixture that cannot be opened gives empty bytes, so a wrong TARNWICK_TEST_DATA shows up as a
// failed comparison and not as an error here.
QByteArray fixture(const QString &name)
{
    QFile file(qEnvironmentVariable("TARNWICK_TEST_DATA") + "/hooks/" + name);
    QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // Installed commands name the header file in this run's config folder.
    return bytes.replace("$XDG_CONFIG_HOME", QFile::encodeName(qEnvironmentVariable("XDG_CONFIG_HOME")));
}

// The marker text keeps a missing file apart from an empty one. emptyFileIsAnEmptyObject() needs
// this: its backup must exist and hold nothing.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Makes the parent folders first, so tests can write into a home that is still empty. A failed
// QVERIFY leaves only this helper; the calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Permission bits alone, without the file type. A failed stat gives 0, which equals none of the
// modes the tests expect. Links are followed, so the answer is about the target.
mode_t modeOf(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// Broken JSON or a missing file gives an empty object, so callers compare keys or values and not
// just the absence of an error.
QJsonObject settingsObject()
{
    return QJsonDocument::fromJson(readFile(HookInstaller::settingsPath())).object();
}

} // namespace

class HookInstallerTest : public QObject
{
    Q_OBJECT

    TestEnvironment m_outer; // also covers the _data functions, which run outside init()
    // Made anew by init() and emptied by cleanup(). It is declared after m_outer, so it also goes
    // first when the test object is destroyed.
    std::unique_ptr<TestEnvironment> m_env;

    void useToken(const QString &token)
    {
        writeFile(HookToken::filePath(), token.toLatin1() + "\n");
    }

private slots:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        useToken(knownToken);
    }
    void cleanup()
    {
        // The callbacks capture local variables of the test that set them, so none may stay in
        // place once that test has returned.
        HookInstaller::setBeforeReplaceForTesting({});
        m_env.reset();
    }

    void commandsAreExact()
    {
        const QString header = "-H '@" + m_env->configHome() + "/Tarnwick/hook-header'";
        // curl gives up after 2 seconds and the entry's own timeout is 5; for permissions it is
        // 590 against 600, so curl ends first in both. "|| true" makes the command succeed when
        // nobody listens, and the trailing comment is the marker by which the entries are found
        // again. Only the permission command keeps its standard output, which carries the
        // decision.
        QCOMPARE(HookInstaller::command(port, false),
                 "curl -s -m 2 -X POST -H 'Content-Type: application/json' " + header
                     + " --data-binary @- http://127.0.0.1:47823/hook/event >/dev/null 2>&1 || true # tarnwick");
        QCOMPARE(HookInstaller::command(1024, true),
                 "curl -s -m 590 -X POST -H 'Content-Type: application/json' " + header
                     + " --data-binary @- http://127.0.0.1:1024/hook/permission 2>/dev/null || true # tarnwick");
    }

    void upgradesEntriesCarryingTheToken()
    {
        const QString path = HookInstaller::settingsPath();
        writeFile(path, fixture("others-installed-with-token.json"));
        // A mode other than the 0600 of a newly made file, so the check below shows that replacing
        // the file carries over the mode it had.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
        QVERIFY(HookInstaller::needsUpgrade(port));

        QString error;
        QVERIFY2(HookInstaller::install(port, &error), qPrintable(error));
        QCOMPARE(readFile(path), fixture("others-installed.json"));
        QVERIFY(!readFile(path).contains(knownToken.toLatin1()));
        QCOMPARE(modeOf(path), mode_t(0644));
        QCOMPARE(modeOf(HookInstaller::backupPath()), mode_t(0600)); // the old file still holds the token
        QVERIFY(!HookInstaller::needsUpgrade(port));
    }

    void noHeaderFileNoInstall()
    {
        writeFile(HookInstaller::settingsPath(), R"({"a":1})");
        QFile::remove(HookToken::headerFilePath());
        // A folder with something in it now stands at the header file's path, so the file can be
        // neither opened for writing nor moved into place.
        QVERIFY(QDir().mkpath(HookToken::headerFilePath() + "/blocked"));
        QString error;
        QVERIFY(!HookInstaller::install(port, &error));
        QCOMPARE(error, "Could not write the hook header file " + HookToken::headerFilePath());
        // The header file comes before the settings: commands that name a file which does not
        // exist must not be installed, so a failure there leaves settings.json untouched.
        QCOMPARE(readFile(HookInstaller::settingsPath()), QByteArray(R"({"a":1})"));
    }

    void installsIntoAMissingFile()
    {
        QString error;
        QVERIFY2(HookInstaller::install(port, &error), qPrintable(error));
        const QString path = HookInstaller::settingsPath();
        QCOMPARE(path, m_env->home() + "/.claude/settings.json");
        // There was no earlier file, so there is nothing to back up.
        QVERIFY(!QFileInfo::exists(HookInstaller::backupPath()));
        QCOMPARE(modeOf(path), mode_t(0600));
        // The token itself stays out of the commands, in the 0600 header file they name.
        QVERIFY(!readFile(path).contains(knownToken.toLatin1()));
        QCOMPARE(readFile(HookToken::headerFilePath()), "X-Tarnwick-Token: " + knownToken.toLatin1() + "\n");
        QCOMPARE(modeOf(HookToken::headerFilePath()), mode_t(0600));

        const QJsonObject settings = settingsObject();
        QCOMPARE(settings.keys(), QStringList{"hooks"});
        const QJsonObject hooks = settings.value("hooks").toObject();
        // The count guards against events beyond the ones the loop looks up by name.
        QCOMPARE(hooks.size(), 9);
        for (const QString &event : HookInstaller::eventHooks() + QStringList{"PermissionRequest"}) {
            const QJsonArray groups = hooks.value(event).toArray();
            QCOMPARE(groups.size(), 1);
            const QJsonObject group = groups.first().toObject();
            const bool permission = event == "PermissionRequest";
            // Only the events about tools and permissions carry a matcher, and it matches every
            // tool. For the others the key must be absent, not empty.
            const bool matcher = permission || event == "PreToolUse" || event == "PostToolUse";
            QCOMPARE(group.contains("matcher"), matcher);
            if (matcher)
                QCOMPARE(group.value("matcher").toString(), QString("*"));
            const QJsonArray entries = group.value("hooks").toArray();
            QCOMPARE(entries.size(), 1);
            // Compared as a whole object, so an additional key in the entry fails the test too.
            // The order of keys does not matter here.
            const QJsonObject expected{{"type", "command"},
                                       {"command", HookInstaller::command(port, permission)},
                                       {"timeout", permission ? 600 : 5}};
            QCOMPARE(entries.first().toObject(), expected);
        }
        // Pretty, sorted, and "/" left alone.
        QVERIFY(readFile(path).contains("\n  \"hooks\": {\n    \"Notification\": ["));
        QVERIFY(readFile(path).contains("http://127.0.0.1:47823/hook/event"));
        QVERIFY(HookInstaller::isInstalled());
        QVERIFY(!HookInstaller::needsUpgrade(port));
    }

    void keepsEverythingElse()
    {
        const QString path = HookInstaller::settingsPath();
        writeFile(path, fixture("others.json"));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);

        QString error;
        QVERIFY2(HookInstaller::install(port, &error), qPrintable(error));
        QCOMPARE(readFile(path), fixture("others-installed.json"));
        // The backup is a byte for byte copy of the file before the change, not JSON written out
        // again.
        QCOMPARE(readFile(HookInstaller::backupPath()), fixture("others.json"));
        QCOMPARE(modeOf(path), mode_t(0644));
        QCOMPARE(modeOf(HookInstaller::backupPath()), mode_t(0600));
        QVERIFY(!HookInstaller::needsUpgrade(port));

        // Installing again changes nothing; the backup is the file before that write.
        QVERIFY(HookInstaller::install(port, &error));
        QCOMPARE(readFile(path), fixture("others-installed.json"));
        // Each install that goes through writes the backup again, so the second one replaces the
        // untouched original with the already installed version.
        QCOMPARE(readFile(HookInstaller::backupPath()), fixture("others-installed.json"));

        QVERIFY2(HookInstaller::uninstall(&error), qPrintable(error));
        // Compared with a fixture of its own and not with others.json, so the result need only
        // match the original in content, not in layout.
        QCOMPARE(readFile(path), fixture("others-uninstalled.json"));
        QVERIFY(!HookInstaller::isInstalled());
        // Without entries of its own there is nothing to upgrade, so a removal by the user is not
        // taken for an outdated install.
        QVERIFY(!HookInstaller::needsUpgrade(port));
        // The two files are settings.json and its backup.
        QCOMPARE(QDir(m_env->home() + "/.claude").entryList(QDir::Files | QDir::Hidden).size(), 2); // no temp files
    }

    void uninstallRemovesEmptiedHooks()
    {
        QString error;
        QVERIFY(HookInstaller::uninstall(&error)); // no file: an empty object is written
        QCOMPARE(readFile(HookInstaller::settingsPath()), QByteArray("{}"));

        // The marked command is the only one in its group, its event and the hooks object. Taking
        // it out empties all three, so the whole "hooks" key goes while "a" stays.
        writeFile(HookInstaller::settingsPath(), "{\"hooks\":{\"Stop\":[{\"hooks\":[{\"command\":\"x # tarnwick\"}]}]},\"a\":1}");
        QVERIFY(HookInstaller::uninstall(&error));
        QCOMPARE(settingsObject(), QJsonObject({{"a", 1}}));
    }

    void emptyFileIsAnEmptyObject()
    {
        // An empty file is treated like {}, although it is not valid JSON. The backup still keeps
        // it as it was, empty.
        writeFile(HookInstaller::settingsPath(), "");
        QString error;
        QVERIFY2(HookInstaller::install(port, &error), qPrintable(error));
        QCOMPARE(settingsObject().keys(), QStringList{"hooks"});
        QCOMPARE(readFile(HookInstaller::backupPath()), QByteArray());
    }

    void refusesFilesItCannotRead_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("error");
        QTest::newRow("not JSON") << QByteArray("{\"hooks\": {,}") << "settings.json is not valid JSON";
        QTest::newRow("trailing garbage") << QByteArray("{} x") << "settings.json is not valid JSON";
        QTest::newRow("array") << QByteArray("[1]") << "settings.json is not a JSON object";
        // The text holds the marker, yet a bare string at the top level has no place for hooks, so
        // it is refused all the same.
        QTest::newRow("string") << QByteArray("\"# tarnwick\"") << "settings.json is not a JSON object";
        // The byte 0xff never occurs in UTF-8, so the file is refused rather than written back
        // with that byte altered.
        QTest::newRow("bad UTF-8") << QByteArray("{\"a\":\"\xff # tarnwick\"}") << "settings.json is not valid JSON";
        // The brackets are also never closed, but the depth is reported first. A limit on nesting
        // keeps a recursive reader from using up the stack.
        QTest::newRow("absurdly deep") << QByteArray(100000, '[') << "settings.json is nested too deeply";
    }
    void refusesFilesItCannotRead()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, error);
        writeFile(HookInstaller::settingsPath(), contents);
        // Removal has to read the file as install does, so both must give the same reason and
        // leave the contents and the backup path alone.
        for (bool installing : {true, false}) {
            QString reason;
            QVERIFY(!(installing ? HookInstaller::install(port, &reason) : HookInstaller::uninstall(&reason)));
            QCOMPARE(reason, error);
        }
        QCOMPARE(readFile(HookInstaller::settingsPath()), contents);
        QVERIFY(!QFileInfo::exists(HookInstaller::backupPath()));
    }

    void unreadableFile()
    {
        // The path exists but cannot be read as a file. Such a state counts neither as installed
        // nor as out of date, so no upgrade is tried on it.
        QDir().mkpath(HookInstaller::settingsPath()); // a folder where the file should be
        QString error;
        QVERIFY(!HookInstaller::install(port, &error));
        QVERIFY(error.startsWith("settings.json could not be read"));
        QVERIFY(!HookInstaller::isInstalled());
        QVERIFY(!HookInstaller::needsUpgrade(port));
    }

    void noBackupNoWrite()
    {
        writeFile(HookInstaller::settingsPath(), R"({"a":1})");
        // The non-empty folder at the backup's path cannot be replaced by a file. The backup is
        // made before the settings are replaced, so its failure stops the install with the old
        // contents in place.
        QDir().mkpath(HookInstaller::backupPath() + "/blocked"); // the backup cannot be put in place
        QString error;
        QVERIFY(!HookInstaller::install(port, &error));
        QVERIFY(error.startsWith("Could not back up settings.json"));
        QCOMPARE(readFile(HookInstaller::settingsPath()), QByteArray(R"({"a":1})"));
    }

    void aChangeMadeMeanwhileIsKept()
    {
        const QString path = HookInstaller::settingsPath();
        writeFile(path, R"({"a":1})");
        int calls = 0;
        // The first attempt finds the file changed after it was read and starts over from the new
        // contents. The second call changes nothing, so that attempt goes through: two calls in
        // all. The backup holds the contents the second attempt read.
        HookInstaller::setBeforeReplaceForTesting([&] {
            if (++calls == 1)
                writeFile(path, R"({"a":1,"written":"meanwhile"})");
        });
        QString error;
        QVERIFY2(HookInstaller::install(port, &error), qPrintable(error));
        QCOMPARE(calls, 2);
        const QJsonObject settings = settingsObject();
        QCOMPARE(settings.value("written").toString(), QString("meanwhile"));
        QCOMPARE(settings.value("hooks").toObject().size(), 9);
        QCOMPARE(readFile(HookInstaller::backupPath()), QByteArray(R"({"a":1,"written":"meanwhile"})"));

        // A file that never holds still is left to its other writer.
        HookInstaller::setBeforeReplaceForTesting([&] { writeFile(path, "{\"n\":" + QByteArray::number(++calls) + "}"); });
        // The callback writes a new number before each replacement, beginning with 3 as the
        // counter goes on from 2, so no attempt finds the file unchanged. After a limited number
        // of tries the removal gives up and the other writer's last contents stay.
        QVERIFY(!HookInstaller::uninstall(&error));
        QVERIFY(error.contains("kept changing"));
        QVERIFY(readFile(path).startsWith("{\"n\":"));
        QVERIFY(!readFile(path).contains("tarnwick"));
    }

    // Changes from different threads take turns: a removal asked for while an
    // install holds the file starts only once the install is done, and the
    // look at start never brings back entries removed before its turn.
    void changesTakeTurns()
    {
        const QString path = HookInstaller::settingsPath();
        writeFile(path, R"({"a":1})");
        // A thread that reaches the callback adds a permit to the first semaphore and then waits
        // for one from the second, so the test decides how long each change stays just before its
        // write.
        QSemaphore inside, goOn;
        QMutex orderLock;
        QStringList order;
        // The steps are noted from the two worker threads and read from the test's thread, so each
        // access takes the lock.
        const auto note = [&](const QString &step) {
            QMutexLocker lock(&orderLock);
            order.append(step);
        };
        const auto noted = [&](const QString &step) {
            QMutexLocker lock(&orderLock);
            return order.contains(step);
        };
        HookInstaller::setBeforeReplaceForTesting([&] {
            note("replace");
            inside.release();
            goOn.acquire();
        });
        std::unique_ptr<QThread> install(QThread::create([] { HookInstaller::install(port); }));
        std::unique_ptr<QThread> remove(QThread::create([&] {
            note("removing");
            HookInstaller::uninstall();
            note("removed");
        }));
        auto finish = qScopeGuard([&] { // also when a check fails: no thread outlives the test
            // More permits than the two threads can use, so neither stays blocked when a check
            // fails early. Waiting for both matters because they use the semaphores and the list,
            // which live on this stack.
            goOn.release(10);
            install->wait();
            remove->wait();
        });
        install->start();
        // From here the install is known to hold its turn, so the removal started next has to
        // queue behind it.
        QVERIFY(inside.tryAcquire(1, 30000));
        remove->start();
        QTRY_VERIFY(noted("removing"));
        QVERIFY(!inside.tryAcquire(1, 200)); // the removal waits for its turn
        // One permit for the install, which waits already, and one for the removal, which reaches
        // the same callback when its turn comes.
        goOn.release(2);
        QVERIFY(install->wait(30000) && remove->wait(30000));
        // The second "replace" is the removal's. It comes after "removing", since the removal was
        // asked for while the install still held the file.
        QCOMPARE(order, QStringList({"replace", "removing", "replace", "removed"}));
        QVERIFY(!readFile(path).contains("tarnwick"));

        HookInstaller::setBeforeReplaceForTesting({});
        QString error;
        // upgrade() returns true only when it changed something. Nothing is installed here, so it
        // declines; entries for port 47824 are then brought to 47823; the last call finds them
        // current and declines again.
        QVERIFY(!HookInstaller::upgrade(port, &error));
        QVERIFY(!readFile(path).contains("tarnwick"));
        QVERIFY(HookInstaller::install(port + 1));
        QVERIFY(HookInstaller::upgrade(port, &error));
        QVERIFY(!HookInstaller::needsUpgrade(port));
        QVERIFY(!HookInstaller::upgrade(port, &error));
    }

    // Quitting waits for a change that runs, then keeps the turn: the end of
    // the process cuts no change short.
    void quitWaitsForARunningChange()
    {
        const QString path = HookInstaller::settingsPath();
        writeFile(path, R"({"a":1})");
        QSemaphore inside, goOn;
        HookInstaller::setBeforeReplaceForTesting([&] {
            inside.release();
            goOn.acquire();
        });
        std::unique_ptr<QThread> install(QThread::create([] { HookInstaller::install(port); }));
        auto finish = qScopeGuard([&] {
            goOn.release(10);
            install->wait();
        });
        install->start();
        QVERIFY(inside.tryAcquire(1, 30000));
        // With no time to wait, the hold fails at once, because the install is still inside the
        // callback and has the turn.
        QVERIFY(!HookInstaller::holdForQuit(0));
        goOn.release();
        // The install now has its permit, and this call returns true once the install has finished
        // and the turn is free.
        QVERIFY(HookInstaller::holdForQuit(60000));
        // The hold lasts until it is given back, and later tests in this process could otherwise
        // not get a turn for their own changes.
        auto giveBack = qScopeGuard([] { HookInstaller::endHoldForTesting(); });
        QVERIFY(install->wait(30000));
        QVERIFY(readFile(path).contains("tarnwick"));
        // The backup is the only neighbour that may remain: a temporary file left behind would
        // match the pattern too.
        QCOMPARE(QDir(QFileInfo(path).path()).entryList({"settings.json.*"}, QDir::Files),
                 QStringList({"settings.json.tarnwick.bak"}));
    }

    void followsALinkedSettingsFile()
    {
        // The real file lies outside .claude, as with settings kept in a folder of dotfiles. The
        // write has to go to the link's target, since replacing the path itself would turn the
        // link into a plain file and leave the target stale.
        const QString target = m_env->home() + "/dotfiles/claude-settings.json";
        writeFile(target, R"({"a":1})");
        QDir().mkpath(m_env->home() + "/.claude");
        QVERIFY(QFile::link(target, HookInstaller::settingsPath()));
        QString error;
        QVERIFY2(HookInstaller::install(port, &error), qPrintable(error));
        QVERIFY(QFileInfo(HookInstaller::settingsPath()).isSymLink());
        QVERIFY(readFile(target).contains("# tarnwick"));
        QVERIFY(HookInstaller::isInstalled());
    }

    void tellsWhenOutOfDate_data()
    {
        // Commands are made in the test itself, once the token file is in place.
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("outOfDate");
        QTest::newRow("current") << "current" << true << false;
        QTest::newRow("other port") << "other port" << true << true;
        QTest::newRow("token in the command") << "token in the command" << true << true;
        QTest::newRow("another header file") << "another header file" << true << true;
        // The older marker counts as installed, so that such entries are upgraded and not
        // overlooked.
        QTest::newRow("legacy only") << "curl ... # corvelle" << true << true;
        // The command for this port is there in full, yet the old marker beside it still calls for
        // an upgrade.
        QTest::newRow("legacy left over") << "current\n# corvelle" << true << true;
        QTest::newRow("none of ours") << "curl other-tool" << false << false;
    }
    void tellsWhenOutOfDate()
    {
        QFETCH(QString, command);
        QFETCH(bool, installed);
        QFETCH(bool, outOfDate);
        // Each row's words are placeholders swapped for a real command. Only the phrase a row
        // contains is replaced; the legacy and foreign rows are written as they stand.
        command.replace("current", HookInstaller::command(port, false));
        command.replace("other port", HookInstaller::command(port + 1, false));
        const QString header = "'@" + HookToken::headerFilePath() + "'";
        // Differs from the current command only in the header argument, which holds the token
        // itself instead of the name of the header file.
        command.replace("token in the command",
                        HookInstaller::command(port, false).replace(header, "'X-Tarnwick-Token: " + knownToken + "'"));
        command.replace("another header file",
                        HookInstaller::command(port, false).replace(header, "'@/elsewhere/hook-header'"));
        const QJsonObject entry{{"type", "command"}, {"command", command}};
        const QJsonObject group{{"hooks", QJsonArray{entry}}};
        writeFile(HookInstaller::settingsPath(),
                  QJsonDocument(QJsonObject{{"hooks", QJsonObject{{"Stop", QJsonArray{group}}}}}).toJson());
        QCOMPARE(HookInstaller::isInstalled(), installed);
        QCOMPARE(HookInstaller::needsUpgrade(port), outOfDate);
    }

    void markerAnywhereCounts()
    {
        // The marker is looked for in the file's text, not just in hook commands. The expected
        // command is missing from that text, so the file counts as out of date as well.
        writeFile(HookInstaller::settingsPath(), "{\"note\":\"# tarnwick\"}");
        QVERIFY(HookInstaller::isInstalled());
        QVERIFY(HookInstaller::needsUpgrade(port));
    }

    void installReplacesLegacyEntries()
    {
        writeFile(HookInstaller::settingsPath(),
                  "{\"hooks\":{\"Stop\":[{\"hooks\":[{\"type\":\"command\",\"command\":\"curl x # corvelle\"}]}]}}");
        QVERIFY(HookInstaller::needsUpgrade(port));
        QVERIFY(HookInstaller::install(port));
        QVERIFY(!readFile(HookInstaller::settingsPath()).contains("corvelle"));
        QVERIFY(!HookInstaller::needsUpgrade(port));
        // Being current depends on the port: the same file is out of date for a listener on 47824.
        QVERIFY(HookInstaller::needsUpgrade(port + 1));
    }

    void tokenRule_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("kept");
        QTest::newRow("32 letters and digits") << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345") << true;
        QTest::newRow("48 hex digits") << knownToken.toLatin1() << true;
        // One character below the shortest token that is kept, which is the 32 of the first row.
        QTest::newRow("31 characters") << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234") << false;
        // Long enough, but with characters other than letters and digits, so the length alone does
        // not decide.
        QTest::newRow("shell text") << QByteArray("abcdefghijklmnopqrstuvwxyz012345' ; rm -rf ~ ; '") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void tokenRule()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, kept);
        useToken(QString::fromLatin1(stored));
        const QString token = HookInstaller::token();
        if (kept) {
            QCOMPARE(token, QString::fromLatin1(stored));
        } else {
            // A new token is 48 lowercase hex digits, whatever was stored before.
            QCOMPARE(token.size(), 48);
            QVERIFY(QRegularExpression("^[0-9a-f]{48}$").match(token).hasMatch());
        }
        // The file holds the token that is returned, whether kept or new, and asking again gives
        // the same one. The header file is written along with it, both readable by the owner only.
        QCOMPARE(readFile(HookToken::filePath()).trimmed(), token.toLatin1());
        QCOMPARE(modeOf(HookToken::filePath()), mode_t(0600));
        QCOMPARE(HookInstaller::token(), token);
        QCOMPARE(readFile(HookToken::headerFilePath()), "X-Tarnwick-Token: " + token.toLatin1() + "\n");
        QCOMPARE(modeOf(HookToken::headerFilePath()), mode_t(0600));
    }

    void tokenOutlivesItsFile()
    {
        QFile::remove(HookToken::filePath());
        const QString first = HookInstaller::token();
        QFile::remove(HookToken::filePath());
        // With the file gone the token can only come from memory, and the call writes the file
        // again. A new token would lock out the hooks that the listener still serves.
        QCOMPARE(HookInstaller::token(), first); // the running listener keeps its token
        QCOMPARE(readFile(HookToken::filePath()).trimmed(), first.toLatin1());
    }

    void takesOverTheLegacyToken()
    {
        QFile::remove(HookToken::filePath());
        // 38 letters and digits, so it passes the rule for stored tokens and is taken as it is.
        const QString legacy = "LegacyToken0123456789abcdefghijklmnopq";
        {
            // The inner block ends the object's life, which writes the values to disk before
            // token() reads them.
            QSettings settings(HookToken::legacySettingsPath(), QSettings::IniFormat);
            settings.setValue("hookToken", legacy);
            settings.setValue("page", "Usage");
        }
        QCOMPARE(HookInstaller::token(), legacy);
        QCOMPARE(readFile(HookToken::filePath()).trimmed(), legacy.toLatin1());
        QSettings settings(HookToken::legacySettingsPath(), QSettings::IniFormat);
        // The token is moved, not copied: its key leaves the old settings while the other keys
        // stay.
        QVERIFY(!settings.contains("hookToken"));
        QCOMPARE(settings.value("page").toString(), QString("Usage"));

        // Hooks written with it are still current.
        writeFile(HookInstaller::settingsPath(), HookInstaller::command(port, true).toUtf8());
        // The file is only the bare command here, not JSON, and still counts as current, since the
        // look at it works on the text.
        QVERIFY(!HookInstaller::needsUpgrade(port));
    }

    void comparesTokensExactly_data()
    {
        QTest::addColumn<QByteArray>("presented");
        QTest::addColumn<bool>("matches");
        const QByteArray token = knownToken.toLatin1();
        QTest::newRow("same") << token << true;
        // The known token ends in f, so this one differs in its 48th and last character only.
        QTest::newRow("last byte") << token.left(47) + "0" << false;
        QTest::newRow("prefix") << token.left(47) << false;
        QTest::newRow("longer") << token + "0" << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("other case") << token.toUpper() << false;
    }
    void comparesTokensExactly()
    {
        QFETCH(QByteArray, presented);
        QFETCH(bool, matches);
        QCOMPARE(HookToken::matches(presented, knownToken.toLatin1()), matches);
        // Two empty values are equal, but an empty token must never open the listener.
        QVERIFY(!HookToken::matches(QByteArray(), QByteArray()));
    }
};

QTEST_GUILESS_MAIN(HookInstallerTest)
#include "tst_hookinstaller.moc"
