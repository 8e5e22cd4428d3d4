/*
 * Tests the store's commands that reach beyond its own state: replies run through a login shell,
 * widgets pinned and saved, and a listening server stopped. For replies, fake claude and codex
 * scripts print their name, folder and arguments, so the streamed text shows exactly what arrived.
 * send() returns at once and says whether the reply was tried; chatBusy(), chatStreams() and the
 * replyStarted signal tell the rest while the event loop runs. Each test gets a new fixture from
 * init(), and its store goes before cleanup() drops that fixture.
 */
#include "support/storefixture.h"

#include <QProcess>
#include <QSignalSpy>

#include <unistd.h>

namespace {

// Fills in the id, the agent and the folder and leaves the other fields at their defaults. With an
// empty cwd the reply runs in the home folder, as the Codex case below shows.
AgentSession replySession(const QString &id, AgentKind agent, const QString &cwd)
{
    AgentSession session;
    session.id = id;
    session.agent = agent;
    session.cwd = cwd;
    return session;
}

} // namespace

class AppStoreCommandsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreFixture> f;

    // Fake agents reached through the login shell's own start-up file.
    void installFakeAgents()
    {
        // Brackets around each argument make their borders visible, so a reply split at a space
        // would show as two. The é is written as its two UTF-8 bytes, octal 303 and 251, with a
        // pause between: the store gets half a character in one chunk and must hold it until the
        // rest comes.
        const QByteArray fake = "#!/bin/sh\n"
                                "printf '%s' \"$(basename \"$0\") $(pwd)\"\n"
                                "for a in \"$@\"; do printf '[%s]' \"$a\"; done\n"
                                "sleep 0.3\n"
                                "printf ' caf\\303'\n"
                                "sleep 0.3\n"
                                "printf '\\251'\n";
        for (const char *name : {"claude", "codex"}) {
            const QString path = f->env.writeHomeFile(QString("bin/") + name, fake);
            // The scripts need the execute bit, or the shell could not run them.
            QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        }
        // Different shells read different login files: bash takes .bash_profile before .profile,
        // zsh reads .zprofile, sh and dash read .profile, and fish has its own config. Our bin
        // folder goes to the front of PATH, so an agent installed on the machine is not started
        // instead.
        f->env.writeHomeFile(".bash_profile", "export PATH=\"$HOME/bin:$PATH\"\n");
        f->env.writeHomeFile(".profile", "PATH=\"$HOME/bin:$PATH\"; export PATH\n");
        f->env.writeHomeFile(".zprofile", "export PATH=\"$HOME/bin:$PATH\"\n");
        const QString fishConfig = f->env.configHome() + "/fish/config.fish";
        QDir().mkpath(QFileInfo(fishConfig).absolutePath());
        QFile fish(fishConfig);
        // In a helper a failing QVERIFY marks the test as failed but returns just from the helper;
        // the calling test goes on.
        QVERIFY(fish.open(QIODevice::WriteOnly));
        fish.write("set -gx PATH $HOME/bin $PATH\n");
        // A user's fish has its data folder already; several fish shells
        // starting at once in an empty home race to create it and complain.
        QDir().mkpath(f->env.dataHome() + "/fish");
    }

    // Fixes the shell, so that the result does not depend on the login shell of whoever runs the
    // tests.
    AppStoreEnvironment environment()
    {
        AppStoreEnvironment e = f->environment();
        e.shell = "/bin/bash";
        return e;
    }

private slots:
    // Qt Test calls init() and cleanup() around each test function and each data row, so rows do
    // not share a home.
    void init() { f = std::make_unique<StoreFixture>(); }
    void cleanup() { f.reset(); }

    void replyStreamsTheAgentsOutput()
    {
        installFakeAgents();
        QDir().mkpath(f->env.home() + "/proj");
        AppStore store(environment());
        QSignalSpy streamSpy(&store, &AppStore::chatStreamsChanged);
        const AgentSession claude = replySession("c-1", AgentKind::claude, f->env.home() + "/proj");
        // An apostrophe, a semicolon and a variable: without proper quoting the shell would end
        // the string early, run echo or expand $HOME.
        const QString reply = "it's done; echo $HOME";
        QSignalSpy started(&store, &AppStore::replyStarted);
        QVERIFY(store.send(reply, claude));
        QVERIFY(store.chatBusy().contains("c-1"));
        QCOMPARE(store.chatStreams().value("c-1"), QString());
        QCOMPARE(started.size(), 0); // started without waiting
        QVERIFY(!store.send("again", claude)); // one reply per session at a time
        QTRY_COMPARE(started.size(), 1);
        QCOMPARE(started.first(), QVariantList({"c-1", reply}));

        const AgentSession codex = replySession("x.1", AgentKind::codex, "");
        // A second session may run while the first is busy; the limit of one reply holds per
        // session.
        QVERIFY(store.send("go", codex));

        QTRY_VERIFY_WITH_TIMEOUT(store.chatBusy().isEmpty(), 60000);
        // The "--" before the reply ends the options, so the text after it is taken as an
        // argument. The é at the end must have been joined from its two bytes.
        QCOMPARE(store.chatStreams().value("c-1"),
                 "claude " + f->env.home() + "/proj[-p][--resume][c-1][--][" + reply + "] café");
        QCOMPARE(store.chatStreams().value("x.1"), "codex " + f->env.home() + "[exec][resume][x.1][--][go] café");
        QVERIFY(streamSpy.size() >= 4); // reset, then chunk by chunk
    }

    // The reply reaches the agent as typed, whichever login shell runs the
    // reply line, and no part of it runs as a command.
    void replyIsDataInEveryShell_data()
    {
        QTest::addColumn<QString>("shell");
        for (const char *shell : {"/bin/sh", "/bin/bash", "/bin/dash", "/usr/bin/zsh", "/usr/bin/fish"})
            QTest::newRow(shell) << QString(shell);
    }
    void replyIsDataInEveryShell()
    {
        QFETCH(QString, shell);
        // A shell that is not installed fails the row instead of skipping it, so a gap in coverage
        // is noticed.
        QVERIFY2(QFileInfo(shell).isExecutable(), qPrintable(shell + " is not installed"));
        installFakeAgents();
        const QString folder = f->env.home() + "/proj";
        QDir().mkpath(folder);
        // Each text strains another quoting rule: apostrophes, a backslash before a quote, command
        // substitution, a trailing backslash, a line break, doubled backslashes and wildcards, and
        // a reply that looks like an option. Text that ran as a command would leave a file called
        // pwned.
        const QStringList replies{
            "it's",
            "see the \\' in C; touch pwned #",
            "say \"hi\" $(touch pwned) `touch pwned` (touch pwned)",
            "ends with a backslash \\",
            "two\nlines; touch pwned",
            "\\\\ stays two, $HOME and {a,b} * ~ %s stay",
            "--help",
        };
        AppStoreEnvironment e = environment();
        e.shell = shell;
        AppStore store(e);
        // The replies run side by side, so each needs a session id of its own; a second one for
        // the same id would be refused while the first is busy.
        for (qsizetype i = 0; i < replies.size(); ++i)
            QVERIFY(store.send(replies[i], replySession(QString("r-%1").arg(i), AgentKind::claude, folder)));
        QTRY_VERIFY_WITH_TIMEOUT(store.chatBusy().isEmpty(), 60000);
        for (qsizetype i = 0; i < replies.size(); ++i) {
            const QString id = QString("r-%1").arg(i);
            // For the last reply the end reads "[--][--help] café": the option-like text arrived
            // as an ordinary argument.
            QCOMPARE(store.chatStreams().value(id),
                     "claude " + folder + "[-p][--resume][" + id + "][--][" + replies[i] + "] caf\u00e9");
        }
        // "touch pwned" uses a relative path, so both the session's folder and the home folder are
        // searched.
        QVERIFY(!QFileInfo::exists(folder + "/pwned"));
        QVERIFY(!QFileInfo::exists(f->env.home() + "/pwned"));
    }

    void storeGoesWhileAReplyRuns()
    {
        installFakeAgents();
        auto store = std::make_unique<AppStore>(environment());
        QVERIFY(store->send("hi", replySession("c-1", AgentKind::claude, "")));
        // The fake agent sleeps for 0.6 seconds in total, so after 100 ms the reply is still under
        // way when the store is destroyed. The test passes if that neither crashes nor hangs.
        QTest::qWait(100);
        store.reset();
    }

    void replyThatCannotStart()
    {
        AppStore store(environment());
        // The folder does not exist, so the process cannot start there. send() still returns true;
        // the failure shows up in the chat stream, and replyStarted stays silent.
        const AgentSession gone = replySession("c-1", AgentKind::claude, f->env.home() + "/no/such/folder");
        QSignalSpy started(&store, &AppStore::replyStarted);
        QVERIFY(store.send("hello", gone)); // tried: the outcome follows
        QTRY_VERIFY(store.chatBusy().isEmpty());
        QVERIFY(store.chatStreams().value("c-1").startsWith("Could not start Claude: "));
        QCOMPARE(started.size(), 0);
    }

    void repliesThatAreNotSent_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("id");
        // The enum travels through the data table as an int and is cast back in the test.
        QTest::addColumn<int>("agent");
        QTest::newRow("empty text") << "" << "c-1" << int(AgentKind::claude);
        QTest::newRow("agent without transcripts") << "hi" << "cursor-12" << int(AgentKind::cursor);
        // The last two rows have a valid text but an id that could be read as an option or as
        // shell text: such a reply is refused before a process starts.
        QTest::newRow("identifier that reads as an option") << "hi" << "--help" << int(AgentKind::claude);
        QTest::newRow("identifier with shell text") << "hi" << "a'; rm -rf ~; '" << int(AgentKind::codex);
    }
    void repliesThatAreNotSent()
    {
        QFETCH(QString, text);
        QFETCH(QString, id);
        QFETCH(int, agent);
        AppStore store(environment());
        QVERIFY(!store.send(text, replySession(id, AgentKind(agent), "")));
        QVERIFY(store.chatBusy().isEmpty());
    }

    void pinAndUnpinWidgets()
    {
        AppStore store(environment());
        int syncs = 0;
        store.setOnWidgetsChanged([&] { ++syncs; });
        store.pinWidget(WidgetKind::todos, QString("s1"));
        store.pinWidget(WidgetKind::todos, QString("s1"));
        store.pinWidget(WidgetKind::todos, QString("s2"));
        store.pinWidget(WidgetKind::usage, std::nullopt);
        store.pinWidget(WidgetKind::usage, std::nullopt);
        QCOMPARE(store.widgets().size(), 3);
        QCOMPARE(syncs, 3);
        store.flushSaves();
        QCOMPARE(Storage::load<QList<WidgetSpec>>("widgets.json"), std::optional<QList<WidgetSpec>>(store.widgets()));
        const QByteArray saved = *Storage::readBytes("widgets.json");
        QVERIFY(!saved.contains("\"x\""));

        QSignalSpy spy(&store, &AppStore::widgetsChanged);
        // An unknown id removes nothing, but the change is still announced and the callback runs,
        // which brings the count from 3 to 4.
        store.unpinWidget(QUuid::createUuid());
        QCOMPARE(store.widgets().size(), 3);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(syncs, 4);
        store.unpinWidget(store.widgets().first().id);
        QCOMPARE(store.widgets().size(), 2);
        store.flushSaves();
        QCOMPARE(Storage::load<QList<WidgetSpec>>("widgets.json").value_or(QList<WidgetSpec>()).size(), 2);
    }

    void killServerStopsOnlyTheListener()
    {
        const quint16 port = StoreFixture::freePort();
        QProcess server;
        // A real listener in another process, since the store has to find out who holds the port.
        server.start("python3", {"-m", "http.server", QString::number(port), "--bind", "127.0.0.1"});
        QVERIFY(server.waitForStarted());
        // The lambda is called in place, so QTRY_VERIFY runs it again at each attempt: python may
        // need a moment between starting and accepting connections.
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            return probe.waitForConnected(200);
        }(), 10000);
        // A process that holds no port, standing in for a pid taken from an old server list.
        QProcess bystander;
        bystander.start("sleep", {"30"});
        QVERIFY(bystander.waitForStarted());

        AppStore store(environment());
        const qint32 serverPid = qint32(server.processId());
        // A stale entry: the pid no longer holds that port.
        store.killServer(DevServer{qint32(bystander.processId()), port, "sleep", "Node", "/w", "1m"});
        // Ourselves, even if the entry claims our port.
        store.killServer(DevServer{qint32(::getpid()), port, "tst", "Node", "/w", "1m"});
        // Still running after 300 ms, so the stale entry stopped nothing. That the test gets here
        // at all shows that the entry with our own pid was ignored.
        QVERIFY(!bystander.waitForFinished(300));
        QCOMPARE(server.state(), QProcess::Running);

        // Here pid and port belong together, so this process is stopped.
        store.killServer(DevServer{serverPid, port, "python3", "Python", "/w", "1m"});
        QVERIFY(server.waitForFinished(5000));
        QVERIFY(store.servers().isEmpty());
        // The helper is ended and waited for, because a QProcess should not be destroyed while its
        // process runs.
        bystander.kill();
        bystander.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(AppStoreCommandsTest)
#include "tst_appstorecommands.moc"
