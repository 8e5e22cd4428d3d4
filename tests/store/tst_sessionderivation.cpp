/*
 * Checks how SessionDerivation turns transcript summaries, live records, hook reports, permission
 * requests and agent processes into a list of sessions. A test fills the sources it needs in a
 * Fixture, leaves the others empty, and derives the sessions at one fixed moment. The cases settle
 * which source wins when several speak about the same session: a permission request beats a hook,
 * a recent hook beats the live record, and the live record beats the age of the transcript. They
 * also cover sessions known only from a hook or only from a process.
 */
#include "core/filesummary.h"
#include "store/sessionderivation.h"
#include "support/transcriptsummaries.h"

#include <QtTest>

namespace {

// Ages are counted back from this fixed moment and not from the real clock, so a mark can be
// tested exactly, such as 89 s against 90 s.
const Date now = Date::fromUnix(1'750'000'000);

FileSummary summary(const QString &id, double updatedSecondsAgo, std::optional<QString> kind = std::nullopt)
{
    return TranscriptSummaries::summary(id, now, updatedSecondsAgo, std::move(kind));
}

// The sources of one derivation, empty until a test fills them. Nothing is cached: derive() works
// from the present contents, so a test may go on changing them between calls.
struct Fixture
{
    QList<FileSummary> summaries;
    LiveClaudeMap liveClaude;
    QHash<QString, HookLive> hookLive;
    QList<PermissionRequest> permissions;
    QList<AgentProcess> otherAgents;
    // In minutes: the transcript status rows turn to done at 1800 s, which is 30 * 60.
    double window = 30;

    QList<AgentSession> derive() const
    {
        // The braces fill the sources by position, so this order has to follow the order of their
        // fields.
        return SessionDerivation::derive({summaries, liveClaude, hookLive, permissions, otherAgents, window}, now);
    }
    // For tests that expect exactly one session. QCOMPARE cannot be used here, as it leaves with a
    // plain return and this method has a value to give; another count therefore ends the whole run
    // through qFatal.
    AgentSession only() const
    {
        const auto sessions = derive();
        if (sessions.size() != 1)
            qFatal("expected one session, got %d", int(sessions.size()));
        return sessions.first();
    }
    // The session id alone ties a request to its session; the other fields keep their defaults.
    void ask(const QString &sessionId)
    {
        PermissionRequest request;
        request.sessionId = sessionId;
        permissions.append(request);
    }
};

// A hook report dated back from the fixed moment. Its date decides whether it counts at all, both
// against the transcript's date and against the limit of an hour.
HookLive hook(SessionStatus status, double secondsAgo)
{
    HookLive h;
    h.status = status;
    h.updatedAt = now.addSeconds(-secondsAgo);
    return h;
}

} // namespace

class SessionDerivationTest : public QObject
{
    Q_OBJECT
private slots:
    // The subagent shares the id "s" and is newer, so counting it would give 1005 input tokens
    // instead of 5. The file without an id would become a second session, which only() does not
    // accept.
    void skipsSubagentsAndUnnamedFiles()
    {
        Fixture f;
        FileSummary sub = summary("s", 10);
        sub.isSubagent = true;
        sub.input = 1000;
        FileSummary unnamed = summary("", 10);
        FileSummary main = summary("s", 20);
        main.input = 5;
        f.summaries = {sub, unnamed, main};
        const AgentSession s = f.only();
        QCOMPARE(s.input, 5);
        QCOMPARE(s.transcriptPath, std::optional<QString>("/t/s.jsonl"));
    }

    // The rows go down the order of preference: custom title, agent name, first prompt, folder
    // name. A live record's name ranks between the first two, as the live tests show.
    void titles_data()
    {
        QTest::addColumn<std::optional<QString>>("custom");
        QTest::addColumn<std::optional<QString>>("agentName");
        QTest::addColumn<std::optional<QString>>("firstPrompt");
        QTest::addColumn<QString>("expected");
        const std::optional<QString> none;
        QTest::newRow("custom title first") << std::optional<QString>("Custom") << std::optional<QString>("Agent")
                                            << std::optional<QString>("prompt") << "Custom";
        // Present but empty is not the same as absent: the empty title wins and the agent name is
        // not used.
        QTest::newRow("present but empty custom title") << std::optional<QString>("") << std::optional<QString>("Agent")
                                                        << none << "";
        QTest::newRow("agent name") << none << std::optional<QString>("Agent") << std::optional<QString>("p") << "Agent";
        QTest::newRow("prompt made one line") << none << none << std::optional<QString>("fix this\nand that  ")
                                              << "fix this and that";
        QTest::newRow("prompt of 60") << none << none << std::optional<QString>(QString(60, 'x')) << QString(60, 'x');
        // 60 characters fit whole. From 61 on the text is cut to 59 and the ellipsis makes it 60
        // again.
        QTest::newRow("prompt of 61") << none << none << std::optional<QString>(QString(61, 'x'))
                                      << QString(59, 'x') + "…";
        QTest::newRow("folder name") << none << none << none << "web";
    }
    void titles()
    {
        QFETCH(std::optional<QString>, custom);
        QFETCH(std::optional<QString>, agentName);
        QFETCH(std::optional<QString>, firstPrompt);
        QFETCH(QString, expected);
        Fixture f;
        FileSummary s = summary("s", 10);
        s.customTitle = custom;
        s.agentName = agentName;
        s.firstPrompt = firstPrompt;
        // The trailing slash must not count as an empty last part: the folder name is still "web".
        s.cwd = "/home/me/web/";
        f.summaries = {s};
        QCOMPARE(f.only().title, expected);
    }

    // Without dates of its own, a session takes the moment of the derivation for both its start
    // and its update.
    void datesFallBack()
    {
        Fixture f;
        FileSummary s = summary("s", 0);
        s.startedAt.reset();
        s.updatedAt.reset();
        f.summaries = {s};
        QCOMPARE(f.only().startedAt, now);
        QCOMPARE(f.only().updatedAt, now);
        QCOMPARE(f.only().cwd, QString());
    }

    void mergesSummariesOfOneSession()
    {
        // Updated 10:00 with 100 input tokens, started 09:00; updated 10:05 with 50, started 09:30.
        for (bool newestFirst : {false, true}) {
            Fixture f;
            // The clock times above take the fixed moment as 10:10, so 10 minutes back is 10:00
            // and 70 minutes back is 09:00.
            FileSummary older = summary("s", 10 * 60);
            older.startedAt = now.addSeconds(-70 * 60);
            older.input = 100;
            older.cost = 1;
            older.firstPrompt = "older";
            older.path = "/t/older.jsonl";
            FileSummary newer = summary("s", 5 * 60);
            newer.startedAt = now.addSeconds(-40 * 60);
            newer.input = 50;
            newer.cost = 0.5;
            newer.firstPrompt = "newer";
            newer.path = "/t/newer.jsonl";
            newer.todos = {TodoItem{"step", "pending"}};
            f.summaries = newestFirst ? QList<FileSummary>{newer, older} : QList<FileSummary>{older, newer};
            const AgentSession s = f.only();
            QCOMPARE(s.input, 150);
            QCOMPARE(s.cost, 1.5);
            QCOMPARE(s.startedAt, now.addSeconds(-70 * 60));
            QCOMPARE(s.updatedAt, now.addSeconds(-5 * 60));
            QCOMPARE(s.title, QString("newer"));
            QCOMPARE(s.transcriptPath, std::optional<QString>("/t/newer.jsonl"));
            QCOMPARE(s.todos.size(), 1);
            // The newer file is 300 s old, past the 90 s for working and short of the 1800 s for
            // done.
            QCOMPARE(s.status, SessionStatus::idle);
        }
    }

    // A summary without any timestamp is dated by the rebuild, so it is the newest.
    void undatedSummaryMergesAtRebuildTime()
    {
        Fixture f;
        FileSummary dated = summary("s", 60);
        dated.input = 10;
        dated.firstPrompt = "dated";
        FileSummary undated = summary("s", 0);
        undated.startedAt.reset();
        undated.updatedAt.reset();
        undated.input = 5;
        undated.firstPrompt = "undated";
        // Listed first on purpose: it must win as the newest by its assumed date and not by its
        // place in the list.
        f.summaries = {undated, dated};
        const AgentSession s = f.only();
        QCOMPARE(s.title, QString("undated"));
        QCOMPARE(s.input, 15);
        QCOMPARE(s.updatedAt, now);
        // The undated file counts as started now, which is later than the dated one, so the
        // earliest start is still the dated one's.
        QCOMPARE(s.startedAt, dated.startedAt.value());
    }

    // The status by transcript alone. A last entry of kind tool_result, user, working or tool
    // means working while it is fresh: 89 s still counts, 90 s no longer does. Other kinds, or
    // none, are idle at once. A transcript as old as the window is done: 1799 s is idle, 1800 s is
    // done.
    void transcriptStatus_data()
    {
        QTest::addColumn<double>("age");
        QTest::addColumn<std::optional<QString>>("kind");
        QTest::addColumn<int>("expected");
        QTest::newRow("tool_result 89 s") << 89.0 << std::optional<QString>("tool_result") << int(SessionStatus::working);
        QTest::newRow("tool_result 90 s") << 90.0 << std::optional<QString>("tool_result") << int(SessionStatus::idle);
        QTest::newRow("user 10 s") << 10.0 << std::optional<QString>("user") << int(SessionStatus::working);
        QTest::newRow("working 10 s") << 10.0 << std::optional<QString>("working") << int(SessionStatus::working);
        QTest::newRow("tool 10 s") << 10.0 << std::optional<QString>("tool") << int(SessionStatus::working);
        QTest::newRow("text 10 s") << 10.0 << std::optional<QString>("text") << int(SessionStatus::idle);
        QTest::newRow("no kind 10 s") << 10.0 << std::optional<QString>() << int(SessionStatus::idle);
        QTest::newRow("quiet 1799 s") << 1799.0 << std::optional<QString>("complete") << int(SessionStatus::idle);
        QTest::newRow("quiet 1800 s") << 1800.0 << std::optional<QString>("complete") << int(SessionStatus::done);
    }
    void transcriptStatus()
    {
        QFETCH(double, age);
        QFETCH(std::optional<QString>, kind);
        QFETCH(int, expected);
        Fixture f;
        f.summaries = {summary("s", age, kind)};
        QCOMPARE(int(f.only().status), expected);
        // Working by transcript does not make a session live; that and the pid need a live record
        // or another sign of a process.
        QVERIFY(!f.only().isLive);
        QVERIFY(!f.only().pid);
    }

    // Only the exact text "busy" means working. Other texts, "Busy" with a capital included, give
    // idle.
    void liveRecord_data()
    {
        QTest::addColumn<QString>("liveStatus");
        QTest::addColumn<int>("expected");
        QTest::newRow("busy, an hour quiet") << "busy" << int(SessionStatus::working);
        QTest::newRow("idle text") << "idle" << int(SessionStatus::idle);
        QTest::newRow("other text") << "Busy" << int(SessionStatus::idle);
    }
    void liveRecord()
    {
        QFETCH(QString, liveStatus);
        QFETCH(int, expected);
        Fixture f;
        // An hour is past the window, so the transcript alone would say done. Getting working or
        // idle shows that the record decides.
        FileSummary s = summary("s", 3600, QString("tool"));
        s.agentName = "agent name";
        f.summaries = {s};
        f.liveClaude.insert("s", LiveClaudeSession{77, QString("live name"), liveStatus, "/x"});
        const AgentSession session = f.only();
        QCOMPARE(int(session.status), expected);
        QVERIFY(session.isLive);
        QCOMPARE(session.pid, std::optional<qint32>(77));
        QCOMPARE(session.title, QString("live name"));
    }

    // Together with the test above this fixes the order: custom title, then live name, then agent
    // name.
    void liveNameDoesNotBeatCustomTitle()
    {
        Fixture f;
        FileSummary s = summary("s", 10);
        s.customTitle = "mine";
        f.summaries = {s};
        f.liveClaude.insert("s", LiveClaudeSession{77, QString("live name"), "idle", ""});
        QCOMPARE(f.only().title, QString("mine"));
    }

    // A hook slightly older than the transcript still counts (2 s), while one 6 s behind is
    // ignored and the transcript's own values stay. The hook's tool is taken over only while it
    // reports working. Done becomes idle when a live record exists, since the process is still
    // there.
    void hookOverlay_data()
    {
        QTest::addColumn<double>("hookBehindTranscript");
        QTest::addColumn<int>("hookStatus");
        QTest::addColumn<bool>("live");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("expectedTool");
        QTest::newRow("working 2 s behind") << 2.0 << int(SessionStatus::working) << false << int(SessionStatus::working)
                                            << "$ make";
        QTest::newRow("working 6 s behind") << 6.0 << int(SessionStatus::working) << false << int(SessionStatus::done)
                                            << "Read a.txt";
        QTest::newRow("idle keeps the tool") << 0.0 << int(SessionStatus::idle) << false << int(SessionStatus::idle)
                                             << "Read a.txt";
        QTest::newRow("done without record") << 0.0 << int(SessionStatus::done) << false << int(SessionStatus::done)
                                             << "Read a.txt";
        QTest::newRow("done with record") << 0.0 << int(SessionStatus::done) << true << int(SessionStatus::idle)
                                          << "Read a.txt";
    }
    void hookOverlay()
    {
        QFETCH(double, hookBehindTranscript);
        QFETCH(int, hookStatus);
        QFETCH(bool, live);
        QFETCH(int, expected);
        QFETCH(QString, expectedTool);
        Fixture f;
        FileSummary s = summary("s", 1900); // quiet past the window: done by itself
        s.currentTool = "Read a.txt";
        s.lastPrompt = "old prompt";
        f.summaries = {s};
        if (live)
            f.liveClaude.insert("s", LiveClaudeSession{77, std::nullopt, "busy", ""});
        // Both ages are counted from the same moment: 2 s behind means a hook 1902 s old beside a
        // transcript 1900 s old, well within the hour.
        HookLive h = hook(SessionStatus(hookStatus), 1900 + hookBehindTranscript);
        h.tool = "$ make";
        h.prompt = "new prompt";
        f.hookLive.insert("s", h);
        const AgentSession session = f.only();
        QCOMPARE(int(session.status), expected);
        QCOMPARE(session.currentTool, std::optional<QString>(expectedTool));
        // Unlike the tool, the prompt is taken from an accepted hook whatever its status, so the
        // idle and done rows expect the new one too.
        QCOMPARE(session.lastPrompt,
                 std::optional<QString>(hookBehindTranscript > 5 ? "old prompt" : "new prompt"));
    }

    // The hook is 100 s newer than the transcript, so only its own age of 3600 s can rule it out.
    // What remains is a transcript of 3700 s, past the window and therefore done.
    void hookAnHourOldIsIgnored()
    {
        Fixture f;
        f.summaries = {summary("s", 3700)};
        f.hookLive.insert("s", hook(SessionStatus::working, 3600));
        QCOMPARE(f.only().status, SessionStatus::done);
    }

    // Without the requests "s" would be working through its record and "t" done through its hook,
    // so the request is shown to win over a busier and a quieter status.
    void permissionWinsOverEverything()
    {
        Fixture f;
        f.summaries = {summary("s", 10), summary("t", 10)};
        f.liveClaude.insert("s", LiveClaudeSession{77, std::nullopt, "busy", ""});
        f.hookLive.insert("t", hook(SessionStatus::done, 0));
        f.ask("s");
        f.ask("t");
        for (const AgentSession &session : f.derive())
            QCOMPARE(session.status, SessionStatus::needsYou);
    }

    // A hook without a transcript makes a session of its own while it is younger than an hour: 59
    // minutes is kept, 60 is dropped. That leaves "fresh" and "folder", the latter with no prompt
    // to take a title from.
    void hookOnlySessions()
    {
        Fixture f;
        HookLive h = hook(SessionStatus::working, 59 * 60);
        h.prompt = "first line\nsecond line " + QString(60, 'x');
        h.cwd = "/src/api";
        h.tool = "$ ls";
        h.message = "note";
        f.hookLive.insert("fresh", h);
        f.hookLive.insert("stale", hook(SessionStatus::working, 60 * 60));
        HookLive folderOnly = hook(SessionStatus::done, 0);
        folderOnly.cwd = "/src/api";
        f.hookLive.insert("folder", folderOnly);
        f.ask("folder");
        const auto sessions = f.derive();
        QCOMPARE(sessions.size(), 2);
        // The hooks come from a QHash, whose order is not fixed, so the two sessions are found by
        // id and not by place.
        const AgentSession &fresh = sessions.at(sessions.at(0).id == "fresh" ? 0 : 1);
        QCOMPARE(fresh.agent, AgentKind::claude);
        // The line break becomes a space, giving 23 characters; 36 more and the ellipsis reach the
        // limit of 60. The last prompt below keeps the full text.
        QCOMPARE(fresh.title, QString("first line second line ") + QString(36, 'x') + "…");
        QCOMPARE(fresh.lastPrompt, h.prompt);
        QCOMPARE(fresh.cwd, QString("/src/api"));
        QCOMPARE(fresh.currentTool, std::optional<QString>("$ ls"));
        QCOMPARE(fresh.lastMessage, std::optional<QString>("note"));
        QCOMPARE(fresh.startedAt, h.updatedAt);
        QCOMPARE(fresh.updatedAt, h.updatedAt);
        QVERIFY(fresh.isLive);
        const AgentSession &folder = sessions.at(sessions.at(0).id == "folder" ? 0 : 1);
        QCOMPARE(folder.title, QString("api"));
        // The request lifts the hook's done to needsYou, just as it does for a session with a
        // transcript.
        QCOMPARE(folder.status, SessionStatus::needsYou);
    }

    // A process without a transcript is listed as working for as long as it is found. Its id joins
    // the agent and the pid, which keeps two processes of one agent apart.
    void processOnlySessions()
    {
        Fixture f;
        f.otherAgents = {AgentProcess{AgentKind::cursor, 4211, "5m", "/home/me/web"}};
        const AgentSession s = f.only();
        QCOMPARE(s.id, QString("cursor-4211"));
        QCOMPARE(s.agent, AgentKind::cursor);
        QCOMPARE(s.title, QString("web"));
        QCOMPARE(s.status, SessionStatus::working);
        QCOMPARE(s.currentTool, std::optional<QString>("Running for 5m"));
        // The process gives its running time only as text, which is shown as the tool; both dates
        // are the moment of the derivation and so move on with each one.
        QCOMPARE(s.startedAt, now);
        QCOMPARE(s.updatedAt, now);
        QCOMPARE(s.pid, std::optional<qint32>(4211));
        QVERIFY(s.isLive);
    }
};

QTEST_GUILESS_MAIN(SessionDerivationTest)
#include "tst_sessionderivation.moc"
