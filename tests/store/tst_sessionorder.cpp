/*
 * Checks how sessions are ranked, filtered and looked up, and which feed lines and notices follow
 * from a change of status. Sessions are built by a small helper relative to one fixed instant, and
 * that instant is passed in as the current time, so the age limits can be tested to the second.
 * The status tests hand over the current sessions together with a map of earlier statuses by
 * identifier, and the difference between the two decides what is reported. The data-driven tests
 * share one body for reported and silent cases.
 */
#include "core/format.h"
#include "store/activity.h"
#include "store/sessionorder.h"

#include <QtTest>

namespace {

// A fixed instant rather than the clock, so that a session 29 minutes old is exactly that old on
// every run.
const Date base = Date::fromUnix(1'750'000'000);

// An age of 70 minutes puts updatedAt 4200 seconds before base. startedAt gets the same instant,
// so a test that depends on the start time has to set it afterwards.
AgentSession session(const QString &id, SessionStatus status, double updatedMinutesAgo = 0)
{
    AgentSession s;
    s.id = id;
    s.status = status;
    s.updatedAt = base.addSeconds(-updatedMinutesAgo * 60);
    s.startedAt = s.updatedAt;
    return s;
}

QStringList ids(const QList<AgentSession> &sessions)
{
    QStringList result;
    for (const AgentSession &s : sessions)
        result.append(s.id);
    return result;
}

} // namespace

class SessionOrderTest : public QObject
{
    Q_OBJECT
private slots:
    void sortsByRankThenNewestFirst()
    {
        // done 10:05, needsYou 09:00, working 10:00, working 10:02, idle 10:06 (minutes before 10:10)
        const QList<AgentSession> input{session("done", SessionStatus::done, 5), session("ask", SessionStatus::needsYou, 70),
                                        session("w1000", SessionStatus::working, 10),
                                        session("w1002", SessionStatus::working, 8), session("idle", SessionStatus::idle, 4)};
        // Rank beats age: "ask" leads although it is the oldest at 70 minutes, and "done" comes
        // last although its 5 minutes are newer than both working sessions. Within the working
        // rank 8 minutes comes before 10.
        QCOMPARE(ids(SessionOrder::sorted(input)), QStringList({"ask", "w1002", "w1000", "idle", "done"}));
    }

    void activeKeepsUnfinishedAndRecentlyDone()
    {
        const QList<AgentSession> input{session("done29", SessionStatus::done, 29), session("done31", SessionStatus::done, 31),
                                        session("idle120", SessionStatus::idle, 120)};
        // The 30 minute limit applies to done sessions only: 29 minutes stays and 31 goes, while
        // the idle session stays at 120.
        QCOMPARE(ids(SessionOrder::active(input, base, 30)), QStringList({"done29", "idle120"}));
    }

    void findByIdentifier()
    {
        const QList<AgentSession> input{session("a", SessionStatus::idle), session("b", SessionStatus::done)};
        QCOMPARE(SessionOrder::find(input, QString("b"))->status, SessionStatus::done);
        // Having no identifier and having one that no session carries both give a result that
        // tests false.
        QVERIFY(!SessionOrder::find(input, std::nullopt));
        QVERIFY(!SessionOrder::find(input, QString("c")));
    }

    void feedKeepsTheNewestEighty()
    {
        QList<ActivityItem> feed;
        // One push more than the feed holds. Each push goes to the front, so "80" ends up first,
        // and "0" is the item that drops off the end, leaving "1" last.
        for (int i = 0; i < 81; ++i) {
            ActivityItem item;
            item.title = QString::number(i);
            Activity::push(feed, item);
        }
        QCOMPARE(feed.size(), 80);
        QCOMPARE(feed.first().title, QString("80"));
        QCOMPARE(feed.last().title, QString("1"));
    }

    void finishedTurn_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("reported");
        // Only leaving working for idle or done counts as a finished turn. Statuses travel through
        // the table as int and are cast back in the test.
        QTest::newRow("working to idle") << int(SessionStatus::working) << int(SessionStatus::idle) << true;
        QTest::newRow("working to done") << int(SessionStatus::working) << int(SessionStatus::done) << true;
        QTest::newRow("working to needsYou") << int(SessionStatus::working) << int(SessionStatus::needsYou) << false;
        QTest::newRow("needsYou to idle") << int(SessionStatus::needsYou) << int(SessionStatus::idle) << false;
        QTest::newRow("idle to working") << int(SessionStatus::idle) << int(SessionStatus::working) << false;
    }
    void finishedTurn()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, reported);
        AgentSession s = session("s", SessionStatus(to));
        // The trailing slash must not give an empty project name, as the title below expects
        // "web". The newline that ends the message is likewise gone from the detail.
        s.cwd = "/home/me/web/";
        s.cost = 1.5;
        s.lastMessage = "All tests pass.\n";
        const auto changes = Activity::statusChanges({s}, {{"s", SessionStatus(from)}}, base, true);
        QCOMPARE(changes.lines.size(), reported ? 1 : 0);
        QCOMPARE(changes.notices.size(), reported ? 1 : 0);
        // The silent cases stop here, because first() needs a list that is not empty.
        if (!reported)
            return;
        const ActivityItem &line = changes.lines.first();
        QCOMPARE(line.title, QString("web finished a turn"));
        QCOMPARE(line.detail, QString("All tests pass."));
        QCOMPARE(line.trailing, std::optional<QString>(Format::currency(1.5)));
        QCOMPARE(line.tone, ActivityItem::Tone::good);
        QCOMPARE(line.date, base);
        QCOMPARE(changes.notices.first(), (Activity::Notice{"Claude · web is done", "All tests pass."}));
    }

    void finishedTurnTexts()
    {
        // With no folder the project reads "Unknown". With no last message the feed line falls
        // back to the session title, while the notice falls back to a fixed sentence.
        AgentSession s = session("s", SessionStatus::idle);
        s.agent = AgentKind::codex;
        s.title = "Fix the build";
        auto changes = Activity::statusChanges({s}, {{"s", SessionStatus::working}}, base, true);
        QCOMPARE(changes.lines.first().title, QString("Unknown finished a turn"));
        QCOMPARE(changes.lines.first().detail, QString("Fix the build"));
        QCOMPARE(changes.notices.first(), (Activity::Notice{"Codex · Unknown is done", "Ready for your next prompt"}));

        // 141 characters exceed both limits. The feed line is cut to 80 characters and the notice
        // to 140, each counting the ellipsis: 79 + 1 and 139 + 1.
        s.lastMessage = QString(141, 'm');
        changes = Activity::statusChanges({s}, {{"s", SessionStatus::working}}, base, true);
        QCOMPARE(changes.lines.first().detail, QString(79, 'm') + "…");
        QCOMPARE(changes.notices.first().body, QString(139, 'm') + "…");

        // 81 characters are too long for the feed line but fit the notice, which shows that the
        // two texts are cut separately.
        s.lastMessage = QString(81, 'm');
        changes = Activity::statusChanges({s}, {{"s", SessionStatus::working}}, base, true);
        QCOMPARE(changes.notices.first().body, QString(81, 'm'));

        // The last argument switches off the notices alone; the feed line is still made.
        changes = Activity::statusChanges({s}, {{"s", SessionStatus::working}}, base, false);
        QCOMPARE(changes.lines.size(), 1);
        QVERIFY(changes.notices.isEmpty());
    }

    void startedSession_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<double>("startedSecondsAgo");
        QTest::addColumn<bool>("reported");
        // A start is reported below 300 seconds, so 299 passes and 300 does not. The session must
        // also be working, however recent it is.
        QTest::newRow("working, 299 s") << int(SessionStatus::working) << 299.0 << true;
        QTest::newRow("working, 300 s") << int(SessionStatus::working) << 300.0 << false;
        QTest::newRow("idle, just now") << int(SessionStatus::idle) << 0.0 << false;
        QTest::newRow("needsYou, just now") << int(SessionStatus::needsYou) << 0.0 << false;
    }
    void startedSession()
    {
        QFETCH(int, status);
        QFETCH(double, startedSecondsAgo);
        QFETCH(bool, reported);
        AgentSession s = session("new", SessionStatus(status));
        s.agent = AgentKind::cursor;
        s.cwd = "/src/web";
        // Replaces the start time the helper set, which would otherwise equal base in every row.
        s.startedAt = base.addSeconds(-startedSecondsAgo);
        // The earlier statuses hold only "other", which makes "new" a session not seen before.
        // Notices are switched on, yet a start gives a feed line and no notice.
        const auto changes = Activity::statusChanges({s}, {{"other", SessionStatus::working}}, base, true);
        QVERIFY(changes.notices.isEmpty());
        QCOMPARE(changes.lines.size(), reported ? 1 : 0);
        if (!reported)
            return;
        QCOMPARE(changes.lines.first().title, QString("web started a session"));
        QCOMPARE(changes.lines.first().detail, QString("Cursor"));
        QCOMPARE(changes.lines.first().trailing, std::optional<QString>("Cursor"));
        QCOMPARE(changes.lines.first().tone, ActivityItem::Tone::neutral);
    }

    void vanishedSessionReportsNothing()
    {
        const auto changes = Activity::statusChanges({}, {{"gone", SessionStatus::working}}, base, true);
        QVERIFY(changes.lines.isEmpty());
        QVERIFY(changes.notices.isEmpty());
    }
};

// The Q_OBJECT class is defined in this source file, so the moc output has to be included after
// it.
QTEST_GUILESS_MAIN(SessionOrderTest)
#include "tst_sessionorder.moc"
