/*
 * Checks a table order that is kept between calls against one sorted from scratch. Each test
 * builds a list, asks the same SessionsTableOrder object for rows again after a change, and
 * compares the identifiers with those of the plain sort. The changes come from generators with
 * fixed seeds, so a failing step can be repeated. The list is put back into store order after
 * every generated change, because that order decides how equal keys are shown.
 */
#include "store/sessionorder.h"
#include "store/sessionstableorder.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>

using SessionsFigures::TableSort;

namespace {

// The order the table must show, sorted from scratch: a stable ascending sort
// of the store's order, reversed for descending, then cut.
QStringList expectedIds(const QList<AgentSession> &sessions, std::optional<AgentKind> agent, const QString &search,
                        TableSort sort, std::optional<int> limit)
{
    // Rows are collected in list order and narrowed before sorting, so equal keys start out in the
    // order of the store.
    QList<int> rows;
    for (int i = 0; i < sessions.size(); ++i) {
        if ((!agent || sessions[i].agent == *agent) && SessionsFigures::matchesTableSearch(sessions[i], search))
            rows.append(i);
    }
    // Compares the chosen key and nothing else. A second key here would hide the ties that the
    // kept order has to get right.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        return sort.byCost ? sessions[a].cost < sessions[b].cost : sessions[a].updatedAt < sessions[b].updatedAt;
    });
    // Reversing the whole list turns ties around as well: rows 2 and 5 with equal cost show as 5,
    // 2 when descending.
    if (!sort.ascending)
        std::reverse(rows.begin(), rows.end());
    // The minimum keeps resize from growing the list. A limit above the row count would otherwise
    // add zeros, which would read as row 0.
    if (limit)
        rows.resize(std::min<qsizetype>(rows.size(), *limit));
    QStringList ids;
    for (int i : rows)
        ids.append(sessions[i].id);
    return ids;
}

QStringList idsOf(const QList<AgentSession> &sessions, const QList<int> &rows)
{
    QStringList ids;
    for (int i : rows)
        ids.append(sessions.at(i).id);
    return ids;
}

// Sessions with few distinct costs and some equal dates, so ties are common.
QList<AgentSession> startingSessions(int count)
{
    QList<AgentSession> sessions;
    for (int i = 0; i < count; ++i) {
        AgentSession session;
        session.id = QStringLiteral("s-%1").arg(i);
        // Every third title contains "fix", so that search leaves a mixture of matching and other
        // sessions.
        session.title = i % 3 == 0 ? QStringLiteral("fix the parser %1").arg(i) : QStringLiteral("docs %1").arg(i);
        session.cwd = QStringLiteral("/src/p%1").arg(i % 4);
        session.agent = i % 5 == 0 ? AgentKind::codex : AgentKind::claude;
        session.status = SessionStatus(i % 4);
        // The integer division gives neighbours the same date: sessions 4 and 5 both get 120
        // seconds. The costs below take just four values, from 0 to 1.5.
        session.updatedAt = Date::fromUnix(1'700'000'000 + (i / 2) * 60);
        session.cost = 0.5 * (i % 4);
        sessions.append(session);
    }
    // The kept order is to be given lists as the store orders them, so the first one is sorted in
    // the same way.
    return SessionOrder::sorted(sessions);
}

// The order of the values matters, since switchingSortAndNarrowing casts step % 5 to this type and
// so reaches the first five but not touchMany.
enum class Change { touchOne, costOne, statusOne, addOne, removeOne, touchMany };

// One store change of the given kind, the list then ordered as the store
// orders it; gives the identifiers of the sessions it touched.
QStringList apply(Change change, QList<AgentSession> &sessions, QRandomGenerator &random, int &made)
{
    QStringList touched;
    // Draws a session and notes its identifier before the caller changes it. The list must not be
    // empty, as there has to be an index to draw.
    const auto any = [&] {
        const int at = int(random.bounded(int(sessions.size())));
        touched.append(sessions[at].id);
        return at;
    };
    switch (change) {
    case Change::touchOne:
        // 100,000 seconds is later than every starting date, the latest of 300 sessions being at
        // 149 * 60 = 8940. The counter makes each new date unique, so the touched session becomes
        // the newest.
        sessions[any()].updatedAt = Date::fromUnix(1'700'000'000 + 100'000 + made++);
        break;
    case Change::costOne:
        // Draws from the same four costs the list started with, so the session often lands among
        // equals and may even keep its cost.
        sessions[any()].cost = 0.5 * random.bounded(4);
        break;
    case Change::statusOne:
        // Changes neither sort key of the table, but moves the session in the store's order and
        // with it the order of ties.
        sessions[any()].status = SessionStatus(random.bounded(4));
        break;
    case Change::addOne: {
        // The copy keeps date and cost, so it ties with its source under either sort. The new
        // identifier is noted by hand because the source itself did not change.
        AgentSession session = sessions[int(random.bounded(int(sessions.size())))];
        session.id = QStringLiteral("new-%1").arg(made++);
        touched.append(session.id);
        sessions.append(session);
        break;
    }
    case Change::removeOne:
        // The identifier is noted while the session is still in the list, as the argument is
        // evaluated before the removal.
        sessions.removeAt(any());
        break;
    case Change::touchMany:
        // The same session can be drawn more than once, so the touched list may repeat an
        // identifier.
        for (int i = 0; i < SessionsTableOrder::maxPlaced * 2; ++i)
            sessions[any()].updatedAt = Date::fromUnix(1'700'000'000 + 100'000 + made++);
        break;
    }
    // Sorting again moves sessions to other indexes, so rows obtained before this call no longer
    // fit the list.
    sessions = SessionOrder::sorted(sessions);
    return touched;
}

} // namespace

class TestSessionsTableOrder : public QObject
{
    Q_OBJECT
private slots:
    // A kept order followed through store changes shows, after every change,
    // exactly what sorting from scratch shows, whatever the sort and narrowing,
    // and whether or not it is told which sessions changed.
    void keptOrderMatchesAFullSort_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("byCost");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("codexOnly");
        QTest::addColumn<int>("limit"); // 0: none

        QTest::newRow("a session touched, newest first") << int(Change::touchOne) << false << false << "" << false << 0;
        QTest::newRow("a session touched, oldest first") << int(Change::touchOne) << false << true << "" << false << 0;
        QTest::newRow("a cost changed, equal costs common") << int(Change::costOne) << true << false << "" << false << 0;
        QTest::newRow("a status changed: the store reorders ties")
            << int(Change::statusOne) << true << true << "" << false << 0;
        QTest::newRow("a session came") << int(Change::addOne) << false << false << "" << false << 0;
        QTest::newRow("a session went") << int(Change::removeOne) << true << false << "" << false << 0;
        QTest::newRow("many touched at once") << int(Change::touchMany) << false << false << "" << false << 0;
        QTest::newRow("narrowed by search") << int(Change::touchOne) << false << false << "fix" << false << 0;
        QTest::newRow("narrowed by agent") << int(Change::addOne) << true << false << "" << true << 0;
        QTest::newRow("cut to 8 rows") << int(Change::touchOne) << false << false << "" << false << 8;
    }

    void keptOrderMatchesAFullSort()
    {
        QFETCH(int, change);
        QFETCH(bool, byCost);
        QFETCH(bool, ascending);
        QFETCH(QString, search);
        QFETCH(bool, codexOnly);
        QFETCH(int, limit);
        const TableSort sort{byCost, ascending};
        const std::optional<AgentKind> agent = codexOnly ? std::optional(AgentKind::codex) : std::nullopt;
        // In the data table 0 stands for no limit. Passed on as it is, it would cut the table to
        // nothing.
        const std::optional<int> cut = limit > 0 ? std::optional(limit) : std::nullopt;

        for (const bool told : {false, true}) {
            // Seeded anew for each pass, so both passes replay the same 40 changes and differ only
            // in whether the touched identifiers are passed.
            QRandomGenerator random(7);
            QList<AgentSession> sessions = startingSessions(300);
            // Lives outside the step loop, because carrying the order from one call to the next is
            // what is being tested.
            SessionsTableOrder order;
            QCOMPARE(idsOf(sessions, order.rows(sessions, agent, search, sort, cut)),
                     expectedIds(sessions, agent, search, sort, cut));
            int made = 0;
            for (int step = 0; step < 40; ++step) {
                const QStringList touched = apply(Change(change), sessions, random, made);
                const QStringList shown =
                    idsOf(sessions, order.rows(sessions, agent, search, sort, cut, told ? &touched : nullptr));
                QCOMPARE(shown, expectedIds(sessions, agent, search, sort, cut));
            }
        }
    }

    // The same kept order serves every sort, direction and narrowing the
    // user switches to, with store changes in between.
    void switchingSortAndNarrowing()
    {
        QRandomGenerator random(3);
        QList<AgentSession> sessions = startingSessions(200);
        SessionsTableOrder order;
        const QList<TableSort> sorts{{false, false}, {false, true}, {true, true}, {true, false}};
        const QStringList searches{"", "fix", "s-1", "nothing matches"};
        int made = 0;
        for (int step = 0; step < 64; ++step) {
            // The sort changes at every step and the search every fourth, so a pair comes back
            // after 16 steps. As 16 is not a multiple of 5, it then meets another kind of change;
            // in 64 steps each pair is met with four kinds.
            const TableSort sort = sorts[step % sorts.size()];
            const QString search = searches[(step / 4) % searches.size()];
            const QStringList touched = apply(Change(step % 5), sessions, random, made);
            QCOMPARE(idsOf(sessions, order.rows(sessions, std::nullopt, search, sort, std::nullopt, &touched)),
                     expectedIds(sessions, std::nullopt, search, sort, std::nullopt));
        }
        // After all these calls an empty list must give no rows, with nothing left over from the
        // kept order.
        QVERIFY(order.rows({}, std::nullopt, "", {}, std::nullopt).isEmpty());
    }

    // A store list that holds one id twice (a damaged index) still shows
    // every row once.
    void repeatedIdShowsBothRows()
    {
        QList<AgentSession> sessions = startingSessions(10);
        SessionsTableOrder order;
        // Builds the kept order while every identifier is still unique, so that the twin arrives
        // as a change to it.
        order.rows(sessions, std::nullopt, "", {}, std::nullopt);
        AgentSession twin = sessions[4];
        // Starting dates are whole minutes apart, so 30 seconds more ties with no other session
        // and gives the twin a definite place.
        twin.updatedAt = twin.updatedAt.addSeconds(30);
        sessions.insert(2, twin);
        const QList<int> rows = order.rows(sessions, std::nullopt, "", {}, std::nullopt);
        QCOMPARE(rows.size(), sessions.size());
        QCOMPARE(idsOf(sessions, rows), expectedIds(sessions, std::nullopt, "", {}, std::nullopt));
    }
};

QTEST_GUILESS_MAIN(TestSessionsTableOrder)
#include "tst_sessionstableorder.moc"
