/*
 * Tests how ProcessScanner turns process tables into two lists: agents running in terminals, and
 * servers listening on TCP ports. Many tests feed it rows built by proc(), so they need no real
 * process; FakeSource answers for the system and records what it was asked. For servers, control
 * goes from the process table to the sockets of the remaining pids, then to one folder lookup if
 * listeners were found. One test writes a made-up /proc tree, and the last two scan the live
 * machine, so their listener must be up before the process list is read.
 */
#include "services/processscanner.h"

#include "platform/procfs.h"
#include "support/madeupproc.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Returns what a test puts in its public fields and records how it was asked. The recording fields
// are mutable because the interface's methods are const.
class FakeSource : public ProcessSource
{
public:
    QList<ProcessEntry> table;
    QHash<qint32, QString> directories;
    QList<TcpListener> sockets;
    // Counts calls, not pids, so one combined lookup can be told from one lookup per process.
    mutable int directoryCalls = 0;
    // Holds the pids of the latest call, as each call overwrites it.
    mutable QList<qint32> askedForSocketsOf;

    QList<ProcessEntry> processes() const override { return table; }
    QHash<qint32, QString> workingDirectories(const QList<qint32> &pids) const override
    {
        ++directoryCalls;
        QHash<qint32, QString> result;
        // A pid without an entry is left out of the result instead of getting an empty string, so
        // the scanner has to cope with a missing key.
        for (qint32 pid : pids)
            if (directories.contains(pid))
                result.insert(pid, directories.value(pid));
        return result;
    }
    QList<TcpListener> listeningSockets(const QList<qint32> &pids, int) const override
    {
        askedForSocketsOf = pids;
        return sockets; // everything, so the scanner's own filters are what is tested
    }
};

// The defaults describe a process on a terminal that has run for 5 minutes 7 seconds, shown as
// "5m". The parameter order differs from ProcessEntry, which has etime second.
ProcessEntry proc(qint32 pid, const QString &comm, const QString &args, const QString &tty = "pts/1",
                  const QString &etime = "05:07")
{
    return ProcessEntry{pid, etime, comm, args, tty};
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the rows for the test of
// the same name, and the QFETCH names there must match the column names.
class ProcessScannerTest : public QObject
{
    Q_OBJECT
private slots:
    // The system's reader keeps what it read of settled processes between
    // scans; one that becomes an agent by exec (same pid, same /proc entry,
    // now on a terminal) is still found on the next scan.
    void agentFoundOnceASettledProcessBecomesIt()
    {
        QTemporaryDir root;
        writeProcFile(root.filePath("uptime"), "1000.00 4000.00\n");
        writeProcess(root.path(), 300, 0, 500, "bash -c wait"); // settled, without a terminal
        writeProcess(root.path(), 301, 0, 500, "sleep 600");
        // One reader must serve both scans: a fresh one for the second would hold nothing from the
        // first, and the test would prove nothing.
        const ProcFs procfs(root.path());
        QVERIFY(ProcessScanner::otherAgents(ProcessScanner::processes(procfs)).isEmpty());

        // Major number 136 is a pseudo-terminal on Linux and the minor number is its index, hence
        // "pts/2" below. Pid and 500 stay as in the first write; terminal and command change.
        writeProcess(root.path(), 300, makedev(136, 2), 500, "gemini --yolo");
        const auto found = ProcessScanner::otherAgents(ProcessScanner::processes(procfs));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().first, AgentKind::gemini);
        QCOMPARE(found.first().second.pid, 300);
        QCOMPARE(found.first().second.tty, QStringLiteral("pts/2"));
        QCOMPARE(found.first().second.args, QStringLiteral("gemini --yolo"));
    }

    void prettyElapsed_data()
    {
        QTest::addColumn<QString>("etime");
        QTest::addColumn<QString>("text");
        QTest::newRow("minutes") << "05:07" << "5m";
        // Seconds are cut off, not rounded, so half a minute still reads "0m".
        QTest::newRow("seconds only") << "00:30" << "0m";
        QTest::newRow("hours") << "01:02:03" << "1h 2m";
        // Two units are kept at most: 3 days, 4 hours, 5 minutes and 6 seconds lose the minutes
        // and seconds.
        QTest::newRow("days") << "3-04:05:06" << "3d 4h";
        QTest::newRow("days, zero hours") << "12-00:00:00" << "12d 0h";
        QTest::newRow("empty") << "" << "0m";
        // Text that is no time gives "0m" instead of an error, and so does a lone number, which
        // has no minutes part.
        QTest::newRow("garbage") << "x-y:z" << "0m";
        QTest::newRow("one number") << "42" << "0m";
    }
    void prettyElapsed()
    {
        QFETCH(QString, etime);
        QFETCH(QString, text);
        QCOMPARE(ProcessScanner::prettyElapsed(etime), text);
    }

    void framework_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("name");
        // This command line contains both node and next, so the more specific name has to be tried
        // first.
        QTest::newRow("next before node") << "node /work/app/node_modules/.bin/next dev" << "node" << "Next.js";
        QTest::newRow("django before python") << "/usr/bin/python3 manage.py runserver" << "python3" << "Django";
        QTest::newRow("case-insensitive") << "NODE_ENV=dev /x/VITE" << "node" << "Vite";
        // With no known framework the fallback name is used, each word capitalised and the rest
        // lower-cased. Words split at spaces but not at dots, so "my SERVER" gives "My Server" and
        // "srv.bin" gives "Srv.bin".
        QTest::newRow("fallback capitalised") << "/usr/local/bin/caddy run" << "caddy" << "Caddy";
        QTest::newRow("fallback lower-cased") << "/opt/srv" << "MyServer" << "Myserver";
        QTest::newRow("fallback words") << "/opt/srv" << "my SERVER" << "My Server";
        QTest::newRow("fallback with dots") << "/opt/srv" << "srv.bin" << "Srv.bin";
        // "go run" builds into a temporary folder like this one, so the path reveals Go where the
        // name "main" says nothing.
        QTest::newRow("go build cache") << "/tmp/go-build123/b001/exe/main" << "main" << "Go";
    }
    void framework()
    {
        QFETCH(QString, commandLine);
        QFETCH(QString, fallback);
        QFETCH(QString, name);
        QCOMPARE(ProcessScanner::framework(commandLine, fallback), name);
    }

    void agentNameTable()
    {
        const QHash<QString, AgentKind> table = ProcessScanner::agentNameTable();
        const QStringList keys{"cursor-agent", "gemini", "opencode", "aider", "goose", "copilot", "amp",
                               "kiro-cli", "kiro", "cline", "droid", "qwen", "kimi", "grok", "crush", "devin",
                               "kilocode", "kilo", "pi", "qodercli", "qoder", "codebuddy", "vibe", "zcode",
                               "hermes", "antigravity", "roo"};
        // The size check catches an extra key and the loop a missing one, so a new table entry has
        // to be added to this list too.
        QCOMPARE(table.size(), keys.size());
        for (const QString &key : keys)
            QVERIFY2(table.contains(key), qPrintable(key));
        // A key can differ from the name of its kind.
        QCOMPARE(table.value("vibe"), AgentKind::mistral);
        QCOMPARE(table.value("kiro-cli"), AgentKind::kiro);
        // Both names stay out of this table, and rows of otherAgents_data expect them to go
        // unreported.
        QVERIFY(!table.contains("claude") && !table.contains("codex"));
    }

    void otherAgents_data()
    {
        QTest::addColumn<ProcessEntry>("process");
        QTest::addColumn<int>("agent"); // -1: not reported
        QTest::newRow("no terminal") << proc(1, "/usr/local/bin/gemini", "gemini", "??") << -1;
        QTest::newRow("empty terminal") << proc(1, "/usr/local/bin/gemini", "gemini", "") << -1;
        QTest::newRow("in a terminal") << proc(1, "/usr/local/bin/gemini", "gemini") << int(AgentKind::gemini);
        QTest::newRow("second process name") << proc(1, "/home/u/.local/bin/kilo", "kilo") << int(AgentKind::kilo);
        // Under an interpreter the file name of the script decides, here the last part of the
        // second word.
        QTest::newRow("node script") << proc(1, "/usr/bin/node", "node /opt/homebrew/bin/gemini")
                                     << int(AgentKind::gemini);
        // The script is sought in the second and third words, so one option may stand before it.
        // After two options it is the fourth word and is missed.
        QTest::newRow("node, third word") << proc(1, "/usr/bin/node", "node --inspect /x/cline")
                                          << int(AgentKind::cline);
        QTest::newRow("node, fourth word ignored") << proc(1, "/usr/bin/node", "node --a --b /x/cline") << -1;
        QTest::newRow("node server") << proc(1, "/usr/bin/node", "node server.js") << -1;
        // The version suffix in the executable's name does not stop it from counting as Python.
        QTest::newRow("python3.11 script") << proc(1, "/usr/bin/python3.11", "python3 /home/u/.local/bin/aider")
                                           << int(AgentKind::aider);
        QTest::newRow("bun script") << proc(1, "/home/u/.bun/bin/bun", "bun /x/opencode")
                                    << int(AgentKind::opencode);
        // The script name would match, but ruby is not an interpreter whose arguments are searched
        // for agents.
        QTest::newRow("other interpreter") << proc(1, "/usr/bin/ruby", "ruby /x/gemini") << -1;
        QTest::newRow("claude") << proc(1, "/home/u/.local/bin/claude", "claude") << -1;
        QTest::newRow("codex via node") << proc(1, "/usr/bin/node", "node /usr/local/bin/codex") << -1;
        // Name and terminal both fit, so the folder under /usr/lib is what rules this row out.
        QTest::newRow("system folder") << proc(1, "/usr/lib/gemini/gemini", "gemini") << -1;
    }
    void otherAgents()
    {
        QFETCH(ProcessEntry, process);
        QFETCH(int, agent);
        const auto found = ProcessScanner::otherAgents({process});
        if (agent < 0) {
            QVERIFY(found.isEmpty());
        } else {
            QCOMPARE(found.size(), 1);
            QCOMPARE(int(found[0].first), agent);
            // The entry comes back unchanged beside its kind.
            QCOMPARE(found[0].second, process);
        }
    }

    void otherAgentsKeepInputOrder()
    {
        // Pid 9 stands before pid 4, so sorting by pid would fail here. The shell between them is
        // dropped without disturbing the order.
        const QList<ProcessEntry> procs{proc(9, "/b/goose", "goose"), proc(3, "/usr/bin/zsh", "-zsh"),
                                        proc(4, "/b/amp", "amp")};
        const auto found = ProcessScanner::otherAgents(procs);
        QCOMPARE(found.size(), 2);
        QCOMPARE(found[0].first, AgentKind::goose);
        QCOMPARE(found[1].first, AgentKind::amp);
    }

    void cwdOfNothingAsksNothing()
    {
        FakeSource source;
        QVERIFY(ProcessScanner::cwd({}, source).isEmpty());
        // The empty result alone would not show this, since the fake also answers an empty list
        // with an empty hash.
        QCOMPARE(source.directoryCalls, 0);
    }

    void serversFollowTheRules()
    {
        FakeSource source;
        // The pid treated as the scanner's own. Its executable path also rules out pids 19 and 20,
        // the latter despite the "(deleted)" suffix that Linux adds once a running file is
        // replaced. Pid 21 shares the name but not the path, so it stays.
        const qint32 self = 50;
        source.table = {
            proc(10, "/usr/bin/node", "node /w/node_modules/.bin/vite", "??", "01:02:03"),
            proc(11, "/usr/bin/python3.11", "python3 -m http.server 1023"),
            proc(12, "/usr/sbin/cupsd", "cupsd -l"),
            proc(13, "/usr/lib/postgresql/15/bin/postgres", "postgres"),
            proc(14, "/usr/lib/jvm/java-17/bin/java", "java -jar app.jar", "??", "2-01:00:00"),
            proc(15, "/usr/bin/ruby3.1", "ruby bin/rails server"),
            proc(16, "/opt/daemon", "daemon"),
            proc(17, "/usr/bin/node", "node a.js"),
            proc(18, "/usr/bin/node", "node b.js"),
            proc(self, "/opt/tarnwick/tarnwick", "tarnwick"),
            proc(19, "/opt/tarnwick/tarnwick", "tarnwick"),           // another instance of this program
            proc(20, "/opt/tarnwick/tarnwick (deleted)", "tarnwick"), // one started before an update
            proc(21, "/home/me/build/tarnwick", "tarnwick"),          // another build is another program
            proc(10, "/duplicate", "duplicate entry loses"),
        };
        // Pid 15 has no entry and is still listed, with an empty folder, whereas pid 16 is dropped
        // because its folder is known to be the root.
        source.directories = {{10, "/w"}, {11, "/srv"}, {14, "/j"}, {16, "/"}, {17, "/a"}, {18, "/b"}, {self, "/t"},
                              {19, "/t"}, {20, "/t"}, {21, "/h"}};
        source.sockets = {
            {10, "node", 5173}, {10, "node", 5173}, // IPv4 and IPv6: one server
            {11, "python3", 1023},                  // privileged port
            {11, "python3", 1024},
            {12, "cupsd", 6310}, {13, "postgres", 5432}, // system executables
            {14, "java", 8080},
            {15, "ruby", 3000}, // no working directory found
            {16, "daemon", 9000}, // runs from "/"
            {99, "gone", 7000},   // not in the process list
            {18, "node", 4000}, {17, "node", 4000}, // same port: listing order kept
            {self, "tarnwick", 47823},
            {19, "tarnwick", 47824}, {20, "tarnwick", 47825}, {21, "tarnwick", 47826},
        };
        const QList<DevServer> servers = ProcessScanner::servers(source.table, source, self);
        // Sorted by port. Pid 10 shows three rules: two equal sockets give one row, the first
        // table entry beats the duplicate, and 01:02:03 becomes "1h 2m". Pid 11 keeps 1024 and
        // loses 1023. Interpreters under /usr/bin and Java under /usr/lib stay, unlike the system
        // executables of pids 12 and 13.
        const QList<DevServer> expected{
            {11, 1024, "python3", "Python", "/srv", "5m"},
            {15, 3000, "ruby", "Rails", "", "5m"},
            {18, 4000, "node", "Node", "/b", "5m"},
            {17, 4000, "node", "Node", "/a", "5m"},
            {10, 5173, "node", "Vite", "/w", "1h 2m"},
            {14, 8080, "java", "Java", "/j", "2d 1h"},
            {21, 47826, "tarnwick", "Tarnwick", "/h", "5m"},
        };
        QCOMPARE(servers, expected);
        // The folders of all servers are fetched in one call.
        QCOMPARE(source.directoryCalls, 1);
        // These pids must be filtered out before sockets are requested. The server list cannot
        // show that, because the fake returns all its sockets whatever it is asked.
        QVERIFY(!source.askedForSocketsOf.contains(self));
        QVERIFY(!source.askedForSocketsOf.contains(19));
        QVERIFY(!source.askedForSocketsOf.contains(12));
    }

    // Without a listener there is no server to describe, so the folder lookup is skipped
    // altogether.
    void noListenersAskNoDirectories()
    {
        FakeSource source;
        source.table = {proc(10, "/usr/bin/node", "node")};
        QVERIFY(ProcessScanner::servers(source.table, source, 1).isEmpty());
        QCOMPARE(source.directoryCalls, 0);
    }

    void findsRealDevServer()
    {
        const QString python = QStandardPaths::findExecutable("python3");
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        QTemporaryDir site;
        QVERIFY(site.isValid());
        QProcess server;
        server.setWorkingDirectory(site.path());
        server.setProcessChannelMode(QProcess::MergedChannels);
        // "-u" turns off Python's output buffering, without which the banner could stay in the
        // child's buffer until the wait below times out. Port 0 lets the system choose a free
        // port, so the real number has to be read from the banner.
        server.start(python, {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1"});
        QVERIFY(server.waitForStarted());
        // Stops the server on early returns too, as a failed QVERIFY leaves the function. Being
        // declared after server, the guard runs before the QProcess is destroyed.
        auto stop = qScopeGuard([&] {
            server.kill();
            server.waitForFinished();
        });
        // It prints "Serving HTTP on 127.0.0.1 port N ..." once it listens.
        QByteArray banner;
        const QRegularExpression portPattern("port (\\d+)");
        // The comma expression appends new output before each match, since the banner may arrive
        // in pieces and readAll returns each byte once.
        QTRY_VERIFY_WITH_TIMEOUT((banner += server.readAll(), portPattern.match(banner).hasMatch()), 60000);
        const int port = portPattern.match(banner).captured(1).toInt();
        const qint32 pid = qint32(server.processId());

        // The interpreter may be a shim that execs the real one under the same pid.
        const QList<DevServer> servers = ProcessScanner::servers(ProcessScanner::processes());
        const auto found = std::find_if(servers.cbegin(), servers.cend(),
                                        [&](const DevServer &s) { return s.port == port; });
        QVERIFY2(found != servers.cend(), banner.constData());
        QCOMPARE(found->pid, pid);
        // A prefix is compared because the name may carry a version, as in python3.
        QVERIFY2(found->process.startsWith("python"), qPrintable(found->process));
        QCOMPARE(found->framework, QStringLiteral("Python"));
        // The system reports a process's folder with symbolic links resolved, so the temporary
        // path is resolved as well.
        QCOMPARE(found->cwd, QDir(site.path()).canonicalPath());
        // Holds while the server is less than a minute old.
        QCOMPARE(found->uptime, QStringLiteral("0m"));
        QCOMPARE(std::count_if(servers.cbegin(), servers.cend(), [&](const DevServer &s) { return s.pid == pid; }), 1);
    }

    void neverListsItself()
    {
        QTcpServer ownListener;
        QVERIFY(ownListener.listen(QHostAddress::Any, 0));
        const qint32 self = qint32(::getpid());
        // No pid is passed, so this checks that the default for the scanner's own pid is the
        // calling process.
        for (const DevServer &server : ProcessScanner::servers(ProcessScanner::processes()))
            QVERIFY(server.pid != self);
        // The same process is found when it is not the scanner's own.
        const QList<DevServer> asOther =
            ProcessScanner::servers(ProcessScanner::processes(), ProcessSource::system(), 0x7ffffffe);
        // Gives the loop above its meaning: with a different pid passed as the scanner's own, this
        // listener does appear, so it was the self rule that hid it.
        QVERIFY(std::any_of(asOther.cbegin(), asOther.cend(), [&](const DevServer &s) {
            return s.pid == self && s.port == ownListener.serverPort();
        }));
    }
};

QTEST_GUILESS_MAIN(ProcessScannerTest)
#include "tst_processscanner.moc"
