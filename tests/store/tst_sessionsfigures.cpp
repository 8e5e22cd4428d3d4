/*
 * Checks the figures and texts behind the sessions table, the chat list and the board. The list
 * functions return row numbers into the session list they were given, not sessions, so the tests
 * turn the rows back into identifiers before comparing. Sessions come from one helper whose
 * defaults leave most fields empty, which is also how the fallback texts are reached. Many cases
 * sit right on a limit, with one value that just fits and one that just does not.
 */
#include "store/sessionsfigures.h"

#include <QtTest>

using namespace SessionsFigures;

namespace {

// The updated argument counts seconds from a fixed instant, so small numbers are enough to set an
// order. Sessions are working unless told otherwise, which matters where working ones are counted.
AgentSession make(const QString &id, const QString &title = {}, const QString &cwd = {}, double updated = 0,
                  double cost = 0, AgentKind agent = AgentKind::claude,
                  SessionStatus status = SessionStatus::working)
{
    AgentSession s;
    s.id = id;
    s.title = title;
    s.cwd = cwd;
    s.updatedAt = Date::fromUnix(1'700'000'000 + updated);
    s.cost = cost;
    s.agent = agent;
    s.status = status;
    return s;
}

// The rows are valid only for the list they were computed from, so the same list has to be passed
// here.
QStringList ids(const QList<AgentSession> &sessions, const QList<int> &rows)
{
    QStringList out;
    for (int i : rows)
        out.append(sessions.at(i).id);
    return out;
}

} // namespace

class TestSessionsFigures : public QObject
{
    Q_OBJECT
private slots:
    void tableSearch_data();
    void tableSearch();
    void tableSortClicks();
    void equalKeysReverseInDescendingOrder();
    void limitTakenAfterSorting();
    void selectAllFollowsShownRows();
    void cells();
    void agentMenuInCodePointOrder();
    void chatListCapAndActiveCount();
    void bubbleCutAt2000();
    void sendableDrafts();
    void boardColumnsAndCutOff();
    void boardLines();
};

void TestSessionsFigures::tableSearch_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("empty") << "" << QStringList{"ABCdef12", "xyz", "nofolder"};
    // The search text is not trimmed: a single space finds "Fix the bug", the one title with a
    // space in it.
    QTest::newRow("one space") << " " << QStringList{"ABCdef12"};
    QTest::newRow("title any case") << "FIX" << QStringList{"ABCdef12"};
    // Identifiers match by exact case, unlike titles and project names, so "ABC" finds the session
    // and "abc" in the next row finds nothing.
    QTest::newRow("id exact case") << "ABC" << QStringList{"ABCdef12"};
    QTest::newRow("id other case") << "abc" << QStringList{};
    QTest::newRow("project") << "tarn" << QStringList{"xyz"};
    // A session without a folder can be found by the placeholder name it is given as its project.
    QTest::newRow("Unknown project") << "Unknown" << QStringList{"nofolder"};
    QTest::newRow("unknown any case") << "unknown" << QStringList{"nofolder"};
}

void TestSessionsFigures::tableSearch()
{
    QFETCH(QString, search);
    QFETCH(QStringList, found);
    // The update times 3, 2, 1 make newest first the same as list order, so the expected lists can
    // be written in list order.
    const QList<AgentSession> sessions = {make("ABCdef12", "Fix the bug", "/w/app", 3),
                                          make("xyz", "Refactor", "/w/tarnwick", 2),
                                          make("nofolder", "Plan", "", 1)};
    QCOMPARE(ids(sessions, tableRows(sessions, std::nullopt, search, {}, std::nullopt)), found);
}

void TestSessionsFigures::tableSortClicks()
{
    // TableSort holds byCost, then ascending, and starts as newest first. A click on the column
    // already sorted flips the direction. In both column changes here the direction is the same
    // before and after: {false, false} becomes {true, false}, and {true, true} becomes {false,
    // true}.
    TableSort sort;
    sort = clickDate(sort);
    QCOMPARE(sort, (TableSort{false, true}));
    sort = {};
    sort = clickSpend(sort);
    QCOMPARE(sort, (TableSort{true, false}));
    sort = clickSpend(sort);
    QCOMPARE(sort, (TableSort{true, true}));
    sort = clickDate(sort);
    QCOMPARE(sort, (TableSort{false, true}));

    // Dates 1, 3, 2 and costs 5, 1, 9 give a different order for each sort tried, so mixing up the
    // column or the direction would show.
    const QList<AgentSession> sessions = {make("a", "", "", 1, 5), make("b", "", "", 3, 1),
                                          make("c", "", "", 2, 9)};
    QCOMPARE(ids(sessions, tableRows(sessions, {}, "", {}, {})), (QStringList{"b", "c", "a"}));
    QCOMPARE(ids(sessions, tableRows(sessions, {}, "", {false, true}, {})), (QStringList{"a", "c", "b"}));
    QCOMPARE(ids(sessions, tableRows(sessions, {}, "", {true, false}, {})), (QStringList{"c", "a", "b"}));
    QCOMPARE(ids(sessions, tableRows(sessions, AgentKind::codex, "", {}, {})), QStringList{});
}

void TestSessionsFigures::equalKeysReverseInDescendingOrder()
{
    // All keys are equal, so only the treatment of ties is visible. Ascending keeps list order and
    // descending is its exact reverse; a stable sort with a descending comparison would leave
    // "first" in front and fail.
    const QList<AgentSession> sessions = {make("first", "", "", 5, 0), make("second", "", "", 5, 0),
                                          make("third", "", "", 5, 0)};
    for (bool byCost : {false, true}) {
        QCOMPARE(ids(sessions, tableRows(sessions, {}, "", {byCost, false}, {})),
                 (QStringList{"third", "second", "first"}));
        QCOMPARE(ids(sessions, tableRows(sessions, {}, "", {byCost, true}, {})),
                 (QStringList{"first", "second", "third"}));
    }
}

void TestSessionsFigures::limitTakenAfterSorting()
{
    QList<AgentSession> sessions;
    for (int i = 0; i < 12; ++i)
        sessions.append(make(QString::number(i), "", "", i, 12 - i)); // newest is cheapest
    // Of 12 sessions, the 8 newest are "11" down to "4" and the 8 dearest are "0" to "7". Cutting
    // before sorting would lose one of the two leaders.
    const QList<int> byDate = tableRows(sessions, {}, "", {}, 8);
    const QList<int> byCost = tableRows(sessions, {}, "", {true, false}, 8);
    QCOMPARE(byDate.size(), 8);
    QCOMPARE(byCost.size(), 8);
    QCOMPARE(ids(sessions, byDate).first(), "11");
    QCOMPARE(ids(sessions, byCost).first(), "0");
    QVERIFY(!ids(sessions, byDate).contains("0"));
    QVERIFY(!ids(sessions, byCost).contains("11"));
    // A limit of 0 means no rows, which is different from having no limit.
    QCOMPARE(tableRows(sessions, {}, "", {}, 0).size(), 0);
}

void TestSessionsFigures::selectAllFollowsShownRows()
{
    const QStringList shown = {"a", "b"};
    // With no rows shown the answer is no, although "every shown row is checked" would be true of
    // an empty list. Toggling in that state clears whatever was still checked.
    QVERIFY(!allSelected({}, {}));
    QCOMPARE(toggleAll({"hidden"}, {}), QSet<QString>{});
    QVERIFY(!allSelected({"a"}, shown));
    // With a row hidden by the search still checked, select-all checks exactly the rows shown.
    QCOMPARE(toggleAll({"a", "hidden"}, shown), (QSet<QString>{"a", "b"}));
    // Checked rows that are hidden do not count against "all selected". The next toggle then
    // clears them too, not just the shown ones.
    QVERIFY(allSelected({"a", "b", "hidden"}, shown));
    QCOMPARE(toggleAll({"a", "b", "hidden"}, shown), QSet<QString>{});
}

void TestSessionsFigures::cells()
{
    AgentSession bare = make("0123456789", "t");
    // Identifiers are cut to 8 characters, and a shorter one is kept whole.
    QCOMPARE(shortId(bare.id), "01234567");
    QCOMPARE(shortId("abc"), "abc");
    QCOMPARE(modelCell(bare), "—");
    QCOMPARE(tokensCell(bare), "—");
    QCOMPARE(spendCell(bare), "—");
    AgentSession used = bare;
    // The cell adds up input, output and cache reads: 1000 + 200 + 40,000 = 41,200, shown as
    // "41k".
    used.input = 1000;
    used.output = 200;
    used.cacheRead = 40'000;
    used.cost = 2.5;
    QCOMPARE(tokensCell(used), "41k");
    // Looks only for the digits, which leaves the currency sign and its position open.
    QVERIFY(spendCell(used).contains("2.50"));
}

void TestSessionsFigures::agentMenuInCodePointOrder()
{
    QCOMPARE(agentMenu({}), QList<AgentKind>{});
    // Two sessions of the same agent give one entry. The expected order is not the order of
    // appearance, as codex comes first in the list but last in the menu.
    const QList<AgentSession> sessions = {make("1", "", "", 0, 0, AgentKind::codex),
                                          make("2", "", "", 0, 0, AgentKind::codebuddy),
                                          make("3", "", "", 0, 0, AgentKind::codex),
                                          make("4", "", "", 0, 0, AgentKind::aider)};
    QCOMPARE(agentMenu(sessions), (QList<AgentKind>{AgentKind::aider, AgentKind::codebuddy, AgentKind::codex}));
}

void TestSessionsFigures::chatListCapAndActiveCount()
{
    QList<AgentSession> sessions;
    // This session must be left out of the chat list before the cap of 60 is applied. If it were
    // dropped afterwards, the last row would be "58" and not "59".
    sessions.append(make("cursor", "fix", "", 0, 0, AgentKind::cursor));
    // Sessions 0, 1, 2 and 70 are working. Number 70 lies beyond the cap, so the count over the
    // listed rows is 3 and not 4.
    for (int i = 0; i < 75; ++i)
        sessions.append(make(QString::number(i), "fix " + QString::number(i), "", 0, 0,
                             i % 2 ? AgentKind::codex : AgentKind::claude,
                             i < 3 || i == 70 ? SessionStatus::working : SessionStatus::idle));
    const QList<int> list = chatList(sessions, "");
    QCOMPARE(list.size(), 60);
    QCOMPARE(sessions.at(list.first()).id, "0");
    QCOMPARE(sessions.at(list.last()).id, "59");
    QCOMPARE(workingCount(sessions, list), 3);
    // The search runs before the cap, otherwise 70 to 74 could not be found.
    QCOMPARE(chatList(sessions, "FIX 7").size(), 6); // 7 and 70 to 74
    QCOMPARE(chatList(sessions, "nothing").size(), 0);
}

void TestSessionsFigures::bubbleCutAt2000()
{
    const QString exact(2000, u'a');
    QCOMPARE(bubbleText(exact), exact);
    // One character over the limit gives 1999 characters and an ellipsis, so the cut text is 2000
    // long again.
    const QString longer(2001, u'a');
    QCOMPARE(bubbleText(longer), QString(1999, u'a') + "…");
    // Characters are counted as the user sees them.
    QString flags;
    // One flag is two code points and four UTF-16 units, so this string has a size() of 8000 but
    // only 2000 visible characters and must stay uncut.
    for (int i = 0; i < 2000; ++i)
        flags += QString::fromUtf8("🇩🇪");
    QCOMPARE(bubbleText(flags), flags);
}

void TestSessionsFigures::sendableDrafts()
{
    QVERIFY(!isSendable(""));
    // A draft needs at least one character that is not white space; spaces, tabs and line breaks
    // alone do not count.
    QVERIFY(!isSendable(" \t "));
    QVERIFY(!isSendable("\n \n"));
    QVERIFY(isSendable("  word\n"));
}

void TestSessionsFigures::boardColumnsAndCutOff()
{
    // Lies 200,000 seconds after the helper's fixed instant, so an age becomes the update time
    // 200,000 - age.
    const Date now = Date::fromUnix(1'700'000'000 + 200'000);
    auto at = [&](const QString &id, SessionStatus status, double age, const QString &title = "t",
                  const QString &cwd = "/w/p") {
        AgentSession s = make(id, title, cwd, 200'000 - age, 0, AgentKind::claude, status);
        return s;
    };
    // The one day limit of 86,400 seconds applies to done sessions only: 86,399 stays, 86,400
    // goes, and the working session stays at 150,000.
    const QList<AgentSession> sessions = {
        at("need", SessionStatus::needsYou, 10), at("work", SessionStatus::working, 1e6 * 0 + 150'000),
        at("idle", SessionStatus::idle, 5), at("done-fresh", SessionStatus::done, 86'399),
        at("done-old", SessionStatus::done, 86'400), at("nodir", SessionStatus::idle, 1, "x", "")};
    const BoardColumns all = boardColumns(sessions, now, "");
    QCOMPARE(ids(sessions, all.working), QStringList{"work"});
    // Idle sessions share the column with those that need an answer.
    QCOMPARE(ids(sessions, all.needsYou), (QStringList{"need", "idle", "nodir"}));
    QCOMPARE(ids(sessions, all.done), QStringList{"done-fresh"});
    // The search ignores case and also matches the project name, including the placeholder for a
    // missing folder.
    QCOMPARE(ids(sessions, boardColumns(sessions, now, "UNKNOWN").needsYou), QStringList{"nodir"});
    QCOMPARE(ids(sessions, boardColumns(sessions, now, "P").working), QStringList{"work"});
    const BoardColumns none = boardColumns({}, now, "");
    QVERIFY(none.working.isEmpty() && none.needsYou.isEmpty() && none.done.isEmpty());
}

void TestSessionsFigures::boardLines()
{
    AgentSession s = make("1", "t", "/w/proj");
    QCOMPARE(boardStatusText(s), "Thinking");
    // A tool name of 40 characters fits, while 41 becomes 39 and an ellipsis.
    s.currentTool = QString(40, u'x');
    QCOMPARE(boardStatusText(s), QString(40, u'x'));
    s.currentTool = QString(41, u'x');
    QCOMPARE(boardStatusText(s), QString(39, u'x') + "…");
    // The tool name is still set here, but once the session is idle the status decides the text.
    s.status = SessionStatus::idle;
    QCOMPARE(boardStatusText(s), "Waiting for you");
    // Without a branch the label falls back to the folder name, and without a model the model
    // label falls back to the agent's name.
    QCOMPARE(boardBranchLabel(s), "proj");
    s.branch = "main";
    QCOMPARE(boardBranchLabel(s), "main");
    QCOMPARE(modelLabel(s), "Claude");
    s.output = 300;
    QCOMPARE(boardTokenText(s), "↑ 0 / 300");
    // The first figure is input plus cache reads, 1000 + 200 = 1.2k, with output shown separately
    // after the slash.
    s.input = 1000;
    s.cacheRead = 200;
    QCOMPARE(boardTokenText(s), "↑ 1.2k / 300");
    QVERIFY(opensChat(make("c", "", "", 0, 0, AgentKind::codex)));
    QVERIFY(!opensChat(make("c", "", "", 0, 0, AgentKind::cursor)));
}

QTEST_GUILESS_MAIN(TestSessionsFigures)
#include "tst_sessionsfigures.moc"
