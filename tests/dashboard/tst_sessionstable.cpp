/*
 * Drives a SessionsTable over a store filled by SessionsFixture, and checks the table's column
 * arithmetic and its model without a window. Tests that need sessions add them to the fixture and
 * call refresh() before they build the table, then read the outcome through rowIds(), selected(),
 * the status note, the header and the store. Some changes reach the rows only after flush() or a
 * turn of the event loop, hence the flush() calls and the QTRY macros. The data-driven tests take
 * their cases from the _data slot of the same name.
 */
#include "sessionsfixture.h"

#include "dashboard/sessions/sessionsrowdelegate.h"
#include "dashboard/sessions/sessionstable.h"
#include "dashboard/sessions/sessionstablemodel.h"

#include "theme/ds.h"
#include "theme/emptyhint.h"
#include "theme/statuslook.h"
#include "theme/statusnote.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>

class TestSessionsTable : public QObject
{
    Q_OBJECT
private slots:
    void emptyStoreShowsHint();
    void headerClicksSortAndLimitPicksRows();
    void searchAndSelectAll();
    void doubleClickOpensChat();
    void cellsOfARow();
    void columnWidths_data();
    void columnWidths();
    void titlesGetTheRoomOfANarrowTable();
    void modelFollowsRowsById_data();
    void modelFollowsRowsById();
};

void TestSessionsTable::emptyStoreShowsHint()
{
    // The order matters here: the table is built on a store that has not been refreshed yet, so
    // the hint is first seen in its indexing state. A refresh() before that would leave only the
    // second title to check.
    SessionsFixture f;
    f.store = std::make_unique<AppStore>(f.environment());
    SessionsTable table(*f.store, f.desktop, "All sessions");
    table.resize(1100, 400);
    table.show();
    QCOMPARE(table.emptyHint()->title(), "Indexing transcripts…");
    QVERIFY(table.emptyHint()->isVisible());
    QVERIFY(!table.view()->isVisible());
    f.refresh();
    table.flush();
    QTRY_COMPARE(table.emptyHint()->title(), "No sessions found");
    // With no rows there is nothing to check, and select-all has to leave the selection empty.
    table.clickSelectAll();
    QVERIFY(table.selected().isEmpty());
}

void TestSessionsTable::headerClicksSortAndLimitPicksRows()
{
    // s00 gets the age 100 and one reply, s11 the age 1200 and twelve. Date and spend therefore
    // order the rows in opposite ways, and a limit of 8 applied before the sort would show: s11
    // could never come up.
    SessionsFixture f;
    // Twelve sessions: the newest has the fewest replies, so the cheapest.
    for (int i = 0; i < 12; ++i)
        f.addClaude(QString("s%1").arg(i, 2, 10, QChar('0')), "/w/p", 100 * (i + 1), "task", i + 1);
    f.refresh();
    QCOMPARE(f.store->sessions().size(), 12);

    SessionsTable table(*f.store, f.desktop, "Recent sessions", 8);
    table.resize(1100, 800);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    // Unsorted by the user, the table has the newest first, so the limit keeps s00 to s07 and
    // leaves s08 to s11 out.
    QCOMPARE(table.rowIds().size(), 8);
    QCOMPARE(table.rowIds().first(), "s00");
    QVERIFY(!table.rowIds().contains("s11"));

    // A real click on "Spend": the most expensive first, and the eight rows change.
    const QRectF spend = table.header()->columnRect(SessionsTableModel::Spend);
    QSignalSpy told(table.statusNote(), &StatusNote::told);
    QTest::mouseClick(table.header(), Qt::LeftButton, {}, spend.center().toPoint());
    // The first flag chooses spend over date, the second ascending order, so this is spend with
    // the highest first.
    QCOMPARE(table.sort(), (SessionsFigures::TableSort{true, false}));
    // Each sort is told, as the eye sees the rows move.
    QCOMPARE(told.size(), 1);
    QCOMPARE(table.statusNote()->text(), QString("Sorted by spend, highest first"));
    QCOMPARE(table.statusNote()->accessibleName(), QString("Sorted by spend, highest first"));
    QCOMPARE(table.rowIds().first(), "s11");
    QVERIFY(!table.rowIds().contains("s00"));

    // A second request for the column already sorted by turns the direction round, which brings
    // the cheapest, s00, back to the top.
    table.clickSpend();
    QCOMPARE(table.rowIds().first(), "s00");
    QCOMPARE(table.statusNote()->text(), QString("Sorted by spend, lowest first"));
    const QRectF date = table.header()->columnRect(SessionsTableModel::Date);
    QTest::mouseClick(table.header(), Qt::LeftButton, {}, date.center().toPoint());
    // Coming from ascending spend, the click on the date column gives ascending dates, so the
    // oldest session, s11, leads.
    QCOMPARE(table.sort(), (SessionsFigures::TableSort{false, true}));
    QCOMPARE(table.rowIds().first(), "s11");
    QCOMPARE(table.statusNote()->text(), QString("Sorted by date, oldest first"));
    // Three sorts so far, two by spend and one by date, with one note each.
    QCOMPARE(told.size(), 3);

    // A change of the agent tells how many rows there are now.
    table.setAgentFilter(AgentKind::claude);
    table.flush();
    QCOMPARE(told.size(), 4);
    // The note counts the rows shown, after the limit: twelve Claude sessions match, but the table
    // holds eight.
    QCOMPARE(table.statusNote()->text(), QString("Claude: 8 sessions"));
    table.setAgentFilter(AgentKind::codex);
    table.flush();
    QCOMPARE(table.statusNote()->text(), QString("Codex: No sessions"));
    table.setAgentFilter(std::nullopt);
    table.flush();
    // Without an agent filter the note has no agent's name in front of the count.
    QCOMPARE(table.statusNote()->text(), QString("8 sessions"));
    // The view is exactly as high as its eight rows, with no space left below them and none cut
    // off.
    QCOMPARE(table.view()->height(), 8 * SessionsRowDelegate::kRowHeight);
}

void TestSessionsTable::searchAndSelectAll()
{
    SessionsFixture f;
    f.addClaude("ABCdef12", "/w/app", 10, "Fix the login");
    f.addClaude("zz998877", "/w/api", 20, "Write docs");
    f.refresh();
    SessionsTable table(*f.store, f.desktop, "All sessions");
    table.resize(1100, 400);
    table.show();
    QCOMPARE(table.rowIds().size(), 2);

    // One of two rows is checked, so the first select-all completes the selection. Only when all
    // shown rows are checked does the next one clear it.
    table.toggleRow(0);
    table.clickSelectAll();
    QCOMPARE(table.selected(), (QSet<QString>{"ABCdef12", "zz998877"}));
    table.clickSelectAll();
    QVERIFY(table.selected().isEmpty());

    table.toggleRow(1); // zz998877
    // Two ways to match the same session: "FIX" finds the title "Fix the login" whatever the case,
    // "ABC" finds the start of the id in its exact case.
    for (const char *search : {"FIX", "ABC"}) {
        f.store->setSearch(search);
        QTRY_COMPARE(table.rowIds(), QStringList{"ABCdef12"});
    }
    // The hidden row stays checked; select-all checks exactly the rows shown.
    QVERIFY(table.selected().contains("zz998877"));
    // Select-all replaces the selection rather than adding to it, so the check on the hidden
    // zz998877 is dropped here.
    table.clickSelectAll();
    QCOMPARE(table.selected(), QSet<QString>{"ABCdef12"});
    // Ids are matched with their case, and no title contains these letters, so the lower-case form
    // of the id's start finds nothing.
    f.store->setSearch("abc");
    QTRY_VERIFY(table.rowIds().isEmpty());
    QVERIFY(table.emptyHint()->isVisible());
}

void TestSessionsTable::doubleClickOpensChat()
{
    SessionsFixture f;
    f.addClaude("c1", "/w/app", 10, "Fix");
    f.refresh();
    int opened = 0;
    f.store->setOnOpenDashboard([&] { ++opened; });
    SessionsTable table(*f.store, f.desktop, "All sessions");
    table.resize(1100, 400);
    table.show();
    // Cell rectangles are asked for only once the window is exposed and laid out, as the mouse
    // events below are aimed at their centres.
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    const QRect cell = table.view()->visualRect(table.model()->index(0, SessionsTableModel::Session));
    // A double-click on the check box column toggles, it does not open.
    const QRect check = table.view()->visualRect(table.model()->index(0, SessionsTableModel::Check));
    QTest::mouseClick(table.view()->viewport(), Qt::LeftButton, {}, check.center());
    QCOMPARE(table.selected(), QSet<QString>{"c1"});
    // The 500 ms pass before the press, so this click and the one on the check box are not taken
    // for a double-click.
    QTest::mouseClick(table.view()->viewport(), Qt::LeftButton, {}, cell.center(), 500);
    QCOMPARE(f.store->selectedChatSession(), std::nullopt); // a single click does nothing
    QTest::mouseDClick(table.view()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(f.store->selectedChatSession(), std::optional<QString>("c1"));
    QCOMPARE(f.store->dashPage(), DashPage::chat);
    // The double-click asks for the dashboard once, although it consists of two presses.
    QCOMPARE(opened, 1);
}

void TestSessionsTable::cellsOfARow()
{
    SessionsFixture f;
    f.addClaude("0123456789", "", 10, "No folder");
    f.refresh();
    SessionsTable table(*f.store, f.desktop, "All sessions");
    const SessionsTableModel &model = *table.model();
    // The id column shows the first eight of the ten characters.
    QCOMPARE(model.data(model.index(0, SessionsTableModel::Id), Qt::DisplayRole).toString(), "01234567");
    QCOMPARE(model.data(model.index(0, SessionsTableModel::Model), Qt::DisplayRole).toString(), "—");
    QCOMPARE(model.data(model.index(0, SessionsTableModel::Spend), Qt::DisplayRole).toString(), "—");
    // An empty folder reads as "Unknown". U+2068 and U+2069 isolate the folder's name, so that one
    // written from right to left cannot reorder the rest of the line.
    QVERIFY(model.data(model.index(0, SessionsTableModel::Session), Qt::DisplayRole).toString().contains(QString::fromUtf8("\u2068Unknown\u2069 · Claude")));

    // The needs-you colours: red spend and an orange pill on orange-soft.
    SessionsRowDelegate delegate(*f.store);
    QCOMPARE(StatusLook::of(SessionStatus::idle).soft, DS::blueSoft());
    const QPixmap pill = delegate.pill(SessionStatus::needsYou, 1);
    QVERIFY(!pill.isNull());
    // Samples the pill three pixels from its left edge at half height. Only the red channel is
    // compared, with a difference of up to 7 allowed.
    const QColor centre = pill.toImage().pixelColor(3, pill.height() / 2);
    QVERIFY2(qAbs(centre.red() - DS::orangeSoft().red()) < 8, qPrintable(centre.name()));
}

void TestSessionsTable::columnWidths_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("session");
    QTest::addColumn<int>("date");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("model");
    // The design's widths while the title has room; below that the others give
    // way, and at the window's smallest the id and then the model column give
    // the title their room.
    QTest::newRow("wide") << 1400 << 612 << 150 << 110 << 100 << 130;
    // All other columns together take 1088 - 300 = 788, the same as 1400 - 612 in the case before,
    // so between these widths the title alone gives or takes the difference.
    QTest::newRow("just roomy") << 1088 << 300 << 150 << 110 << 100 << 130;
    // The narrower widths of the others add up to 942 - 294 = 648, including the columns that have
    // no figure in this table.
    QTest::newRow("dashboard default") << 942 << 294 << 112 << 96 << 82 << 108;
    // With the id the title would get 800 - 648 = 152. Dropping the id's 82 raises that to 234.
    QTest::newRow("id gives way") << 800 << 234 << 112 << 96 << 0 << 108;
    // Without the id alone the title would get 700 - 566 = 134. The model's 108 raise that to 242.
    QTest::newRow("at the window's minimum, the model too") << 700 << 242 << 112 << 96 << 0 << 0;
    // The columns that stay need 458, more than the whole table has, so the title ends at 0 and
    // not below.
    QTest::newRow("narrower than the fixed columns") << 400 << 0 << 112 << 96 << 0 << 0;
}

// columnWidths() is static and depends on the width alone, so no table or store is needed here.
void TestSessionsTable::columnWidths()
{
    QFETCH(int, width);
    QFETCH(int, session);
    QFETCH(int, date);
    QFETCH(int, status);
    QFETCH(int, id);
    QFETCH(int, model);
    const auto widths = SessionsTable::columnWidths(width);
    QCOMPARE(widths[SessionsTableModel::Id], id);
    QCOMPARE(widths[SessionsTableModel::Model], model);
    QCOMPARE(widths[SessionsTableModel::Session], session);
    QCOMPARE(widths[SessionsTableModel::Date], date);
    QCOMPARE(widths[SessionsTableModel::Status], status);
    int sum = 0;
    for (int w : widths) {
        QVERIFY(w >= 0);
        sum += w;
    }
    // When the title is at 0 the other columns may exceed the table, as 458 does for a width of
    // 400. In the other cases the title takes exactly what is left.
    if (session > 0)
        QCOMPARE(sum, width);
    // A column never grows past the design's width.
    const auto wide = SessionsTable::columnWidths(100000);
    // At 100000 each column has its full width, so those figures serve as the upper bounds. The
    // title is left out because it is the one that grows with the table.
    for (int c = 0; c < SessionsTableModel::ColumnCount; ++c) {
        if (c != SessionsTableModel::Session)
            QVERIFY2(widths[c] <= wide[c], qPrintable(QString::number(c)));
    }
}

// In the dashboard's default size the title is more than a few words, and the
// header's captions stay over the view's columns.
void TestSessionsTable::titlesGetTheRoomOfANarrowTable()
{
    SessionsFixture f;
    f.addClaude("s1", "/src/api", 10, "Rename the config loader and update every call site in the services", 1);
    f.refresh();
    SessionsTable table(*f.store, f.desktop, "All sessions");
    table.resize(978, 400);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QTableView *view = table.view();
    QTRY_COMPARE(table.model()->rowCount(), 1);
    // The columns are fitted to the viewport, not to the table's outer width, and the view is laid
    // out a little later, so the expected width is worked out anew on each try.
    QTRY_COMPARE(view->columnWidth(SessionsTableModel::Session),
                 SessionsTable::columnWidths(view->viewport()->width())[SessionsTableModel::Session]);
    QVERIFY2(view->columnWidth(SessionsTableModel::Session) >= 280,
             qPrintable(QString::number(view->columnWidth(SessionsTableModel::Session))));
    // The header and the view each place their own columns, so they can only line up when both
    // have the same width to divide.
    QCOMPARE(table.header()->width(), view->viewport()->width());
    for (int c = 0; c < SessionsTableModel::ColumnCount; ++c) {
        const QRect cell = view->visualRect(table.model()->index(0, c));
        const QRectF caption = table.header()->columnRect(c);
        QCOMPARE(int(caption.left()), cell.left());
        QCOMPARE(int(caption.width()), cell.width());
    }
}

void TestSessionsTable::modelFollowsRowsById_data()
{
    QTest::addColumn<QString>("before"); // row ids, one letter each
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("announced"); // what the view is told besides changed data

    QTest::newRow("nothing moves") << "abcd" << "abcd" << "";
    // d goes from index 3 to index 1 while b and c keep their order, so one move explains the
    // whole change.
    QTest::newRow("one row moves up") << "abcde" << "adbce" << "moved";
    QTest::newRow("one row moves to the top") << "abcde" << "eabcd" << "moved";
    QTest::newRow("one row moves down") << "abcde" << "acdbe" << "moved";
    // Either neighbour passing the other gives the same result, and one announced move is enough.
    QTest::newRow("two neighbours swap") << "abcd" << "bacd" << "moved";
    QTest::newRow("a row comes") << "abc" << "axbc" << "inserted";
    QTest::newRow("the first rows come") << "" << "abc" << "inserted";
    QTest::newRow("a row goes") << "abcd" << "abd" << "removed";
    QTest::newRow("every row goes") << "abc" << "" << "removed";
    // a and d stay, b and c go, and x, y and z come. The two words stand in the order in which the
    // test looks at its spies.
    QTest::newRow("rows are replaced") << "abcd" << "axyzd" << "removed inserted";
    // No single move turns abcd into dcba, so the model announces a change of layout instead.
    QTest::newRow("a new order") << "abcd" << "dcba" << "layout";
}

void TestSessionsTable::modelFollowsRowsById()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, announced);
    // Gives the model one session per letter. setRows() takes the sessions and a list of positions
    // in them, which here simply counts up: "abc" gives the rows 0, 1, 2.
    const auto show = [](SessionsTableModel &model, const QString &ids) {
        QList<AgentSession> sessions;
        QList<int> rows;
        for (const QChar id : ids) {
            AgentSession session;
            session.id = id;
            session.title = QStringLiteral("Task ") + id;
            rows.append(int(sessions.size()));
            sessions.append(session);
        }
        model.setRows(sessions, rows);
    };
    SessionsTableModel model;
    // The first filling comes before the tester and the spies exist, so its own announcements are
    // not counted.
    show(model, before);
    // Checks that every announcement agrees with the rows before and after it.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
    show(model, after);

    QStringList told;
    // The order of these pairs fixes the order of the words in the result. A word appears once,
    // however often its signal was sent.
    for (const auto &[spy, word] : {std::pair{&removed, "removed"}, {&inserted, "inserted"}, {&moved, "moved"},
                                    {&layout, "layout"}}) {
        if (!spy->isEmpty())
            told << word;
    }
    QCOMPARE(told.join(' '), announced);
    QVERIFY(moved.size() <= 1);
    // A reset makes a view drop its selection and current index, which following rows by id is
    // there to avoid.
    QCOMPARE(reset.size(), 0);
    QStringList expected;
    for (const QChar id : after)
        expected << id;
    QCOMPARE(model.rowIds(), expected);
    // The title is the first line of the session cell. Comparing it row by row shows that the data
    // moved along with the ids.
    for (int row = 0; row < model.rowCount(); ++row)
        QCOMPARE(model.index(row, SessionsTableModel::Session).data().toString().section('\n', 0, 0),
                 QStringLiteral("Task ") + expected[row]);
}

QTEST_MAIN(TestSessionsTable)
#include "tst_sessionstable.moc"
