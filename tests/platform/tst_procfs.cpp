#include "platform/procfs.h"
#include "support/madeupproc.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QtTest>

#include <pty.h>
#include <signal.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString fixtureRoot()
{
    return qEnvironmentVariable("TARNWICK_TEST_DATA") + "/probes/proc";
}

std::optional<ProcessEntry> findPid(const QList<ProcessEntry> &table, qint32 pid)
{
    for (const ProcessEntry &entry : table)
        if (entry.pid == pid)
            return entry;
    return std::nullopt;
}

} // namespace

class ProcFsTest : public QObject
{
    Q_OBJECT
private slots:
    void readsFixtureTable()
    {
        const ProcFs procfs(fixtureRoot());
        const QList<ProcessEntry> table = procfs.processes();
        // 124 has no stat file (it ended while the table was read): left out.
        QCOMPARE(table.size(), 2);

        const ProcessEntry &python = table[0];
        QCOMPARE(python.pid, 123);
        QCOMPARE(python.comm, QStringLiteral("/usr/bin/python3.11")); // " (deleted)" dropped
        QCOMPARE(python.args, QStringLiteral("python3 -u -m http.server"));
        QCOMPARE(python.tty, QStringLiteral("pts/0"));
        if (::sysconf(_SC_CLK_TCK) == 100)
            QCOMPARE(python.etime, QStringLiteral("08:20")); // uptime 1000 s, started at 500 s

        const ProcessEntry &kernelThread = table[1];
        QCOMPARE(kernelThread.pid, 125);
        QCOMPARE(kernelThread.comm, QStringLiteral("kworker/0:1"));
        QCOMPARE(kernelThread.args, QString());
        QCOMPARE(kernelThread.tty, QStringLiteral("??"));
    }

    void readsOnlyWhatMayHaveChanged()
    {
        // One reader across scans of a made-up tree: a process seen before is
        // not read again unless it may have become another program (young,
        // its command line changed on a terminal, its short name or terminal
        // changed elsewhere); a process under a reused pid is a new one.
        QTemporaryDir root;
        const quint32 pts0 = makedev(136, 0);
        writeProcFile(root.filePath("uptime"), "1000.00 4000.00\n");
        writeProcess(root.path(), 200, 0, 500, "node server.js");    // settled, no terminal
        writeProcess(root.path(), 201, pts0, 500, "bash");           // settled, on a terminal
        writeProcess(root.path(), 202, 0, 995, "sh -c vite");        // five seconds old
        writeProcess(root.path(), 204, 0, 500, "bash run.sh", "/usr/bin/bash"); // settled, no terminal
        writeProcess(root.path(), 205, 0, 500, "sh");                // the same, its executable hidden
        writeProcess(root.path(), 206, 0, 500, "bash loop.sh", "/usr/bin/bash");
        const ProcFs procfs(root.path());
        const auto argsOf = [&] {
            QMap<qint32, QString> args;
            for (const ProcessEntry &entry : procfs.processes())
                args.insert(entry.pid, entry.args);
            return args;
        };
        using Args = QMap<qint32, QString>;
        QCOMPARE(argsOf(), (Args{{200, "node server.js"}, {201, "bash"}, {202, "sh -c vite"}, {204, "bash run.sh"},
                                 {205, "sh"}, {206, "bash loop.sh"}}));

        // Each becomes another program where it stands (exec); a new process comes, time passes.
        const auto cmdline = [](QByteArray args) { return args.replace(' ', '\0') + '\0'; };
        writeProcFile(root.filePath("200/cmdline"), cmdline("node other.js"));
        writeProcFile(root.filePath("201/cmdline"), cmdline("gemini"));
        writeProcFile(root.filePath("202/cmdline"), cmdline("node vite"));
        writeProcess(root.path(), 204, 0, 500, "bash2 app.sh", "/usr/local/bin/bash2"); // another executable
        writeProcess(root.path(), 205, 0, 500, "python3 app.py");     // another short name
        writeProcFile(root.filePath("206/cmdline"), cmdline("bash other.sh")); // the very same program
        writeProcess(root.path(), 203, pts0, 998, "aider");
        writeProcFile(root.filePath("uptime"), "1060.00 4000.00\n");
        // 200 and 206 run the very same program again without a terminal: not read again.
        QCOMPARE(argsOf(), (Args{{200, "node server.js"}, {201, "gemini"}, {202, "node vite"}, {203, "aider"},
                                 {204, "bash2 app.sh"}, {205, "python3 app.py"}, {206, "bash loop.sh"}}));
        const QList<ProcessEntry> table = procfs.processes();
        if (::sysconf(_SC_CLK_TCK) == 100)
            QCOMPARE(table.first().etime, QStringLiteral("09:20")); // kept, yet a minute older

        // 200 ends and its pid is taken by a new process (a new /proc entry); 202 ends.
        writeProcess(root.path(), 2000, 0, 1050, "python3 app.py");
        QVERIFY(QDir(root.filePath("200")).removeRecursively());
        QVERIFY(QDir(root.path()).rename("2000", "200"));
        QVERIFY(QDir(root.filePath("202")).removeRecursively());
        QCOMPARE(argsOf(), (Args{{200, "python3 app.py"}, {201, "gemini"}, {203, "aider"}, {204, "bash2 app.sh"},
                                 {205, "python3 app.py"}, {206, "bash loop.sh"}}));
    }

    void readsFixtureSocketsAndDirectories()
    {
        const ProcFs procfs(fixtureRoot());
        // Port 1023 (inode 555) is below the lowest port; inode 999 is not listening;
        // 8000 is held over IPv4 and IPv6.
        const QList<TcpListener> expected{{123, "python3", 8000}, {123, "python3", 8000}};
        QCOMPARE(procfs.listeningSockets({123, 124, 125, 99999}, 1024), expected);
        QCOMPARE(procfs.listeningSockets({123}, 1023).size(), 3);

        const QHash<qint32, QString> dirs = procfs.workingDirectories({123, 124, 99999});
        QCOMPARE(dirs.size(), 1);
        QCOMPARE(dirs.value(123), QStringLiteral("/home/u/site"));
    }

    void parsesStatWithOddNames_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<quint32>("tty");
        QTest::addColumn<quint64>("start");
        const QByteArray tail = " 0 0 0 0 0 0 0 0 0 20 0 1 0 777 0 0\n";
        QTest::newRow("plain") << QByteArray("7 (sleep) S 1 7 7 34817 7" + tail) << true << QByteArray("sleep")
                               << 34817u << 777ull;
        QTest::newRow("spaces and parens in name")
            << QByteArray("7 (a) b (c) S 1 7 7 0 7" + tail) << true << QByteArray("a) b (c") << 0u << 777ull;
        QTest::newRow("truncated") << QByteArray("7 (sleep) S 1 7") << false << QByteArray() << 0u << 0ull;
        QTest::newRow("no name") << QByteArray("7 sleep S 1 7 7 0") << false << QByteArray() << 0u << 0ull;
        QTest::newRow("empty") << QByteArray() << false << QByteArray() << 0u << 0ull;
    }
    void parsesStatWithOddNames()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, valid);
        const auto stat = ProcFs::parseStat(line);
        QCOMPARE(stat.has_value(), valid);
        if (!valid)
            return;
        QFETCH(QByteArray, name);
        QFETCH(quint32, tty);
        QFETCH(quint64, start);
        QCOMPARE(stat->name, name);
        QCOMPARE(stat->ttyNr, tty);
        QCOMPARE(stat->startTicks, start);
    }

    void formatsElapsedLikePs_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00";
        QTest::newRow("seconds") << qint64(59) << "00:59";
        QTest::newRow("minutes") << qint64(5 * 60 + 7) << "05:07";
        QTest::newRow("hours") << qint64(3600 + 2 * 60 + 3) << "01:02:03";
        QTest::newRow("days") << qint64(3 * 86400 + 4 * 3600 + 5 * 60 + 6) << "3-04:05:06";
        QTest::newRow("many days") << qint64(123 * 86400) << "123-00:00:00";
        QTest::newRow("clock skew") << qint64(-5) << "00:00";
    }
    void formatsElapsedLikePs()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(ProcFs::formatElapsed(seconds), text);
    }

    void namesTerminals_data()
    {
        QTest::addColumn<quint32>("device");
        QTest::addColumn<QString>("name");
        QTest::newRow("none") << 0u << "??";
        QTest::newRow("pts/0") << quint32(makedev(136, 0)) << "pts/0";
        QTest::newRow("pts/300") << quint32(makedev(137, 44)) << "pts/300";
        QTest::newRow("console tty") << quint32(makedev(4, 2)) << "tty2";
        QTest::newRow("serial") << quint32(makedev(4, 65)) << "ttyS1";
    }
    void namesTerminals()
    {
        QFETCH(quint32, device);
        QFETCH(QString, name);
        QCOMPARE(ProcFs::ttyName(device), name);
    }

    void findsRealProcessWithoutTerminal()
    {
        const QString sleep = QStandardPaths::findExecutable("sleep");
        QVERIFY(!sleep.isEmpty());
        QProcess child;
        child.setChildProcessModifier([] { ::setsid(); }); // no controlling terminal
        child.start(sleep, {"30"});
        QVERIFY(child.waitForStarted());
        const qint32 pid = qint32(child.processId());

        const auto entry = findPid(ProcessSource::system().processes(), pid);
        child.kill();
        child.waitForFinished();
        QVERIFY(entry);
        QCOMPARE(entry->comm, QFileInfo(sleep).canonicalFilePath());
        QCOMPARE(entry->args, sleep + " 30");
        QCOMPARE(entry->tty, QStringLiteral("??"));
        QVERIFY2(QRegularExpression("^00:0\\d$").match(entry->etime).hasMatch(), qPrintable(entry->etime));
    }

    void findsRealProcessOnPseudoTerminal()
    {
        const QByteArray sleep = QStandardPaths::findExecutable("sleep").toLocal8Bit();
        int master = -1;
        const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
        QVERIFY(pid >= 0);
        if (pid == 0) {
            ::execl(sleep.constData(), "sleep", "30", static_cast<char *>(nullptr));
            ::_exit(127);
        }
        const QString expectedTty = QString::fromLocal8Bit(::ptsname(master)).remove("/dev/");
        // The child is ours from fork on; wait until it has become sleep.
        ProcessEntry entry;
        const auto becameSleep = [&] {
            const auto found = findPid(ProcessSource::system().processes(), pid);
            if (found)
                entry = *found;
            return found && found->args == "sleep 30";
        };
        QTRY_VERIFY_WITH_TIMEOUT(becameSleep(), 60000);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ::close(master);
        QCOMPARE(entry.tty, expectedTty);
        QVERIFY(entry.tty.startsWith("pts/"));
    }

    void findsOwnListeningSocket()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        const int port = server.serverPort();
        const qint32 self = qint32(::getpid());
        const QList<TcpListener> listeners = ProcessSource::system().listeningSockets({self}, 1024);
        QVERIFY(listeners.contains(TcpListener{self, ProcessSource::system().listeningSockets({self}, 1024).value(0).command, port}));
        // A process that is gone contributes nothing and does not disturb the rest.
        QCOMPARE(ProcessSource::system().listeningSockets({self, 0x7ffffffe}, 1024), listeners);
        QCOMPARE(ProcessSource::system().workingDirectories({0x7ffffffe}).size(), 0);
        QCOMPARE(ProcessSource::system().workingDirectories({self}).value(self), QDir::currentPath());
    }

    void followsSocketsAcrossScans()
    {
        // One reader across several scans, as the store uses it: owners found
        // once are re-checked, new sockets and new processes are found, and a
        // socket that changed hands is traced to its new owner.
        const ProcFs procfs;
        const qint32 self = qint32(::getpid());
        const auto ports = [&](const QList<qint32> &pids) {
            QList<std::pair<qint32, int>> result;
            for (const TcpListener &listener : procfs.listeningSockets(pids, 1024))
                result.append({listener.pid, listener.port});
            return result;
        };
        using Found = QList<std::pair<qint32, int>>;

        auto first = std::make_unique<QTcpServer>();
        QVERIFY(first->listen(QHostAddress::LocalHost, 0));
        const int firstPort = first->serverPort();
        QVERIFY(ports({self}).contains({self, firstPort}));
        QVERIFY(ports({self}).contains({self, firstPort})); // again, from what was found before

        QTcpServer second;
        QVERIFY(second.listen(QHostAddress::LocalHost, 0));
        QVERIFY(ports({self}).contains({self, firstPort}));
        QVERIFY(ports({self}).contains({self, int(second.serverPort())}));

        // A child that shares the first socket: a process the reader has not seen.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::pause();
            ::_exit(0);
        }
        auto reap = qScopeGuard([&] {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        });
        QVERIFY(ports({self, child}).contains({child, firstPort}));

        // We let go of it; the child still listens on it.
        first.reset();
        const Found now = ports({self, child});
        QVERIFY(now.contains({child, firstPort}));
        QVERIFY(!now.contains({self, firstPort}));
        QVERIFY(now.contains({self, int(second.serverPort())}));
    }
};

QTEST_GUILESS_MAIN(ProcFsTest)
#include "tst_procfs.moc"
