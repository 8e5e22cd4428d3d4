/*
 * Checks that updating a SessionList for a few touched sessions gives the same list as deriving
 * and sorting everything anew. A table row is a series of steps applied to one set of Inputs: the
 * clock moves, a change is made, and the update is compared with a reference built from scratch.
 * The updated list is carried into the next step, so a slip in one shows in those after it. Where
 * an update cannot be right, the list has to decline it, and the test rebuilds instead.
 */
#include "core/filesummary.h"
#include "store/activity.h"
#include "store/sessionlist.h"
#include "store/sessionorder.h"
#include "support/transcriptsummaries.h"

#include <QtTest>

#include <functional>

namespace {

const Date start = Date::fromUnix(1'750'000'000);

// Folder and last message carry the id, so a session that got another one's values fails the
// comparison.
FileSummary summary(const QString &id, double updatedSecondsAgo, std::optional<QString> kind = std::nullopt)
{
    FileSummary s = TranscriptSummaries::summary(id, start, updatedSecondsAgo, std::move(kind));
    s.cwd = "/src/" + id;
    s.lastMessage = "Done with " + id;
    return s;
}

// The store's inputs: one of each kind of session, some of them near a mark
// of the status rules.
struct Inputs
{
    Date now = start;
    QList<FileSummary> summaries;
    LiveClaudeMap liveClaude;
    QHash<QString, HookLive> hookLive;
    QList<PermissionRequest> permissions;
    QList<AgentProcess> otherAgents;
    double window = 30;

    // The ages leave known distances to the marks, and the step tables count on them: changing one
    // here can move a crossing into another step.
    Inputs()
    {
        FileSummary undated = summary("undated", 0);
        undated.updatedAt.reset();
        undated.startedAt.reset();
        // "tie-b" comes before "tie-a" at the same age, so their order in the result has to come
        // from the identifier and not from the input.
        summaries = {summary("busy", 40, "tool"),  // working until 90 s old
                     summary("quiet", 600, "text"), // idle until 30 minutes old
                     summary("old", 2 * 86400),
                     summary("live", 3 * 3600),
                     summary("tie-b", 900),
                     summary("tie-a", 900),
                     undated};
        liveClaude.insert("live", LiveClaudeSession{4100, QString("Live name"), "busy", "/src/live"});
        otherAgents = {{AgentKind::cursor, 4211, "3m", "/src/web"}};
        hookLive.insert("hooked", hook(SessionStatus::idle, 3000)); // gone after an hour
    }

    // Dated from the moved clock and not from the start, so a hook made in a later step is fresh
    // at that step.
    HookLive hook(SessionStatus status, double secondsAgo = 0, std::optional<QString> tool = std::nullopt) const
    {
        HookLive h;
        h.status = status;
        h.updatedAt = now.addSeconds(-secondsAgo);
        h.tool = std::move(tool);
        h.prompt = "Fix the build";
        h.cwd = "/src/hook";
        return h;
    }
    void ask(const QString &sessionId)
    {
        PermissionRequest request;
        request.sessionId = sessionId;
        permissions.append(request);
    }
    SessionSources sources() const { return {summaries, liveClaude, hookLive, permissions, otherAgents, window}; }
};

// One move of the inputs. The clock goes first and the change follows, so hooks made by the change
// carry the new time. The touched ids have to be complete: they are what the update is told about
// the change.
struct Step
{
    double advance = 1;         // seconds the clock moves first
    std::function<void(Inputs &)> change;
    QStringList touched;        // the sessions whose inputs the change altered
    bool incremental = true;    // whether an update may be made, or a rebuild is due
};

// Id and status in list order, so a failed compare prints something readable.
QStringList idsOf(const QList<AgentSession> &sessions)
{
    QStringList ids;
    for (const AgentSession &session : sessions)
        ids.append(session.id + ":" + QString::number(int(session.status)));
    return ids;
}

// Flattens lines and notices into text in their order; "-" marks a line without trailing text.
QStringList linesOf(const Activity::StatusChanges &changes)
{
    QStringList lines;
    for (const ActivityItem &line : changes.lines)
        lines.append(line.title + " | " + line.detail + " | " + line.trailing.value_or("-"));
    for (const Activity::Notice &notice : changes.notices)
        lines.append(notice.title + " | " + notice.body);
    return lines;
}

QHash<QString, SessionStatus> statusesOf(const QList<AgentSession> &sessions)
{
    QHash<QString, SessionStatus> statuses;
    for (const AgentSession &session : sessions)
        statuses.insert(session.id, session.status);
    return statuses;
}

} // namespace

// Lets a list of steps travel as a table column. The macro has to stand at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(QList<Step>)

class SessionListTest : public QObject
{
    Q_OBJECT
private slots:
    // After every step the list updated for the touched sessions is the list
    // a full rebuild gives at that moment, and it reports the same activity.
    void updateMatchesRebuild_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::newRow("new session") << QList<Step>{
            {1, [](Inputs &in) { in.hookLive.insert("fresh", in.hook(SessionStatus::working, 0, "Bash")); }, {"fresh"}},
            {1, [](Inputs &in) { in.hookLive.insert("second", in.hook(SessionStatus::idle)); }, {"second"}},
        };
        // The second step changes only the tool while the status stays working, which still has to
        // reach the updated list.
        QTest::newRow("status change") << QList<Step>{
            {2, [](Inputs &in) { in.hookLive.insert("quiet", in.hook(SessionStatus::working, 0, "Read a.cpp")); },
             {"quiet"}},
            {1, [](Inputs &in) { in.hookLive.insert("quiet", in.hook(SessionStatus::working, 0, "Edit a.cpp")); },
             {"quiet"}},
            {3, [](Inputs &in) { in.hookLive.insert("quiet", in.hook(SessionStatus::idle)); }, {"quiet"}},
            {1, [](Inputs &in) { in.hookLive.insert("live", in.hook(SessionStatus::done)); }, {"live"}},
        };
        QTest::newRow("move between columns") << QList<Step>{
            {1, [](Inputs &in) { in.ask("old"); }, {"old"}},
            {1, [](Inputs &in) {
                 // The request has to go first, as it would win over the hook and keep the session
                 // at needsYou.
                 in.permissions.clear();
                 in.hookLive.insert("old", in.hook(SessionStatus::working, 0, "Bash"));
             }, {"old"}},
            {1, [](Inputs &in) { in.hookLive.insert("tie-b", in.hook(SessionStatus::needsYou)); }, {"tie-b"}},
            {1, [](Inputs &in) { in.hookLive.insert("old", in.hook(SessionStatus::done)); }, {"old"}},
            // Back beside the session updated at the same moment: placed by identifier.
            {1, [](Inputs &in) { in.hookLive.insert("tie-b", in.hook(SessionStatus::idle)); }, {"tie-b"}},
        };
        // "brief" and "hooked" have neither transcript nor process, so the session disappears with
        // its hook.
        QTest::newRow("session gone") << QList<Step>{
            {1, [](Inputs &in) { in.hookLive.insert("brief", in.hook(SessionStatus::working)); }, {"brief"}},
            {1, [](Inputs &in) { in.hookLive.remove("brief"); }, {"brief"}},
            {1, [](Inputs &in) { in.hookLive.remove("hooked"); }, {"hooked"}},
            // A prompt of a session that has none changes nothing.
            {1, [](Inputs &in) { in.ask("nobody"); }, {"nobody"}},
        };
        // The steps add up: "busy" goes from 40 s to 70 s and then 100 s, over its 90 s. "hooked"
        // goes from 3000 s to 3065 s and then 3605 s, over the hour. "quiet" reaches 1206 s and
        // then 3206 s, over the 1800 s. A crossing alters a session that is not among the touched
        // ones, so an update is refused.
        QTest::newRow("ages cross a mark") << QList<Step>{
            {30, {}, {}},                    // only the process and the undated session change
            {30, {}, {}, false},             // "busy" passes 90 s
            {5, {}, {}},
            {540, {}, {}, false},            // "hooked" passes an hour
            {1, [](Inputs &in) { in.hookLive.insert("busy", in.hook(SessionStatus::working)); }, {"busy"}},
            {2000, {}, {}, false},           // "quiet" passes the active window
        };
        // A new window or a clock set back can change the status of sessions nobody touched. After
        // the rebuilds the last step checks that updates work again.
        QTest::newRow("rebuild needed") << QList<Step>{
            {1, [](Inputs &in) { in.window = 5; }, {}, false},
            {-10, {}, {}, false},            // the clock went back
            {1, [](Inputs &in) { in.hookLive.insert("old", in.hook(SessionStatus::working)); }, {"old"}},
        };
    }

    void updateMatchesRebuild()
    {
        QFETCH(QList<Step>, steps);
        Inputs in;
        // Made once for the whole row, which holds because no step changes the summaries.
        TranscriptSessions transcripts(in.summaries);
        SessionList list;
        QList<AgentSession> current = list.rebuild(transcripts, in.sources(), in.now);
        for (int i = 0; i < steps.size(); ++i) {
            const Step &step = steps[i];
            in.now = in.now.addSeconds(step.advance);
            if (step.change)
                step.change(in);
            // The reference goes through derivation and sorting without the list under test.
            const QList<AgentSession> rebuilt =
                SessionOrder::sorted(SessionDerivation::derive(transcripts, in.sources(), in.now));
            const auto update = list.update(current, step.touched, transcripts, in.sources(), in.now);
            QVERIFY2(update.has_value() == step.incremental, qPrintable(QString("step %1").arg(i)));
            // The rebuild also gives the list its new starting point; without it the next update
            // would work from the state before the crossing.
            if (!update) {
                current = list.rebuild(transcripts, in.sources(), in.now);
                QCOMPARE(idsOf(current), idsOf(rebuilt));
                continue;
            }
            // Compared first for its readable output; the full equality after it covers the
            // remaining fields.
            QCOMPARE(idsOf(update->sessions), idsOf(rebuilt));
            QVERIFY2(update->sessions == rebuilt, qPrintable(QString("step %1").arg(i)));

            // Taken before the current list is replaced below, since activity is reported as a
            // change against these statuses.
            const QHash<QString, SessionStatus> previous = statusesOf(current);
            // The update passes on only the changed sessions, the rebuild all of them. Equal lines
            // show that nothing worth reporting was left out.
            QCOMPARE(linesOf(Activity::statusChanges(update->changed, previous, in.now, true)),
                     linesOf(Activity::statusChanges(rebuilt, previous, in.now, true)));
            QStringList gone;
            for (const AgentSession &session : std::as_const(current)) {
                if (!statusesOf(rebuilt).contains(session.id))
                    gone.append(session.id);
            }
            // Ids of ended sessions are expected in the order of the list before the step.
            QCOMPARE(update->gone, gone);
            current = update->sessions;
        }
    }

    // An update that changes nothing hands back the list it was given.
    void quietUpdateKeepsTheList()
    {
        Inputs in;
        // A process session is dated by the derivation, so it would differ after a second; the
        // undated one is removed for the same reason.
        in.otherAgents.clear();
        in.summaries.removeLast(); // the undated session
        TranscriptSessions transcripts(in.summaries);
        SessionList list;
        const QList<AgentSession> current = list.rebuild(transcripts, in.sources(), in.now);
        // One second takes no session over a mark: "busy" is then 41 s old and "hooked" 3001 s.
        in.now = in.now.addSeconds(1);
        const auto update = list.update(current, {"old"}, transcripts, in.sources(), in.now);
        QVERIFY(update);
        QVERIFY(update->changed.isEmpty());
        QVERIFY(update->gone.isEmpty());
        // Compares addresses and not contents: the returned list must share its data with the
        // given one, and an equal copy would fail.
        QVERIFY(update->sessions.constData() == current.constData());
    }
};

QTEST_GUILESS_MAIN(SessionListTest)
#include "tst_sessionlist.moc"
