#include "sessionsfixture.h"

#include "dashboard/sessions/sessionsrowdelegate.h"
#include "dashboard/sessions/sessionstable.h"
#include "dashboard/sessions/sessionstablemodel.h"

#include "theme/ds.h"
#include "theme/emptyhint.h"

#include <QHeaderView>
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
};

void TestSessionsTable::emptyStoreShowsHint()
{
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
    table.clickSelectAll();
    QVERIFY(table.selected().isEmpty());
}

void TestSessionsTable::headerClicksSortAndLimitPicksRows()
{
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
    QCOMPARE(table.rowIds().size(), 8);
    QCOMPARE(table.rowIds().first(), "s00");
    QVERIFY(!table.rowIds().contains("s11"));

    // A real click on "Spend": the most expensive first, and the eight rows change.
    const QRectF spend = table.header()->columnRect(SessionsTableModel::Spend);
    QTest::mouseClick(table.header(), Qt::LeftButton, {}, spend.center().toPoint());
    QCOMPARE(table.sort(), (SessionsFigures::TableSort{true, false}));
    QCOMPARE(table.rowIds().first(), "s11");
    QVERIFY(!table.rowIds().contains("s00"));

    table.clickSpend();
    QCOMPARE(table.rowIds().first(), "s00");
    const QRectF date = table.header()->columnRect(SessionsTableModel::Date);
    QTest::mouseClick(table.header(), Qt::LeftButton, {}, date.center().toPoint());
    QCOMPARE(table.sort(), (SessionsFigures::TableSort{false, true}));
    QCOMPARE(table.rowIds().first(), "s11");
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

    table.toggleRow(0);
    table.clickSelectAll();
    QCOMPARE(table.selected(), (QSet<QString>{"ABCdef12", "zz998877"}));
    table.clickSelectAll();
    QVERIFY(table.selected().isEmpty());

    table.toggleRow(1); // zz998877
    for (const char *search : {"FIX", "ABC"}) {
        f.store->setSearch(search);
        QTRY_COMPARE(table.rowIds(), QStringList{"ABCdef12"});
    }
    // The hidden row stays checked; select-all checks exactly the rows shown.
    QVERIFY(table.selected().contains("zz998877"));
    table.clickSelectAll();
    QCOMPARE(table.selected(), QSet<QString>{"ABCdef12"});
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
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    const QRect cell = table.view()->visualRect(table.model()->index(0, SessionsTableModel::Session));
    // A double-click on the check box column toggles, it does not open.
    const QRect check = table.view()->visualRect(table.model()->index(0, SessionsTableModel::Check));
    QTest::mouseClick(table.view()->viewport(), Qt::LeftButton, {}, check.center());
    QCOMPARE(table.selected(), QSet<QString>{"c1"});
    QTest::mouseClick(table.view()->viewport(), Qt::LeftButton, {}, cell.center(), 500);
    QCOMPARE(f.store->selectedChatSession(), std::nullopt); // a single click does nothing
    QTest::mouseDClick(table.view()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(f.store->selectedChatSession(), std::optional<QString>("c1"));
    QCOMPARE(f.store->dashPage(), DashPage::chat);
    QCOMPARE(opened, 1);
}

void TestSessionsTable::cellsOfARow()
{
    SessionsFixture f;
    f.addClaude("0123456789", "", 10, "No folder");
    f.refresh();
    SessionsTable table(*f.store, f.desktop, "All sessions");
    const SessionsTableModel &model = *table.model();
    QCOMPARE(model.data(model.index(0, SessionsTableModel::Id), Qt::DisplayRole).toString(), "01234567");
    QCOMPARE(model.data(model.index(0, SessionsTableModel::Model), Qt::DisplayRole).toString(), "—");
    QCOMPARE(model.data(model.index(0, SessionsTableModel::Spend), Qt::DisplayRole).toString(), "—");
    QVERIFY(model.data(model.index(0, SessionsTableModel::Session), Qt::DisplayRole).toString().contains("Unknown · Claude"));

    // The needs-you colours: red spend and an orange pill on orange-soft.
    SessionsRowDelegate delegate(*f.store);
    QCOMPARE(SessionsRowDelegate::pillFill(SessionStatus::idle), DS::blueSoft());
    const QPixmap pill = delegate.pill(SessionStatus::needsYou, 1);
    QVERIFY(!pill.isNull());
    const QColor centre = pill.toImage().pixelColor(3, pill.height() / 2);
    QVERIFY2(qAbs(centre.red() - DS::orangeSoft().red()) < 8, qPrintable(centre.name()));
}

QTEST_MAIN(TestSessionsTable)
#include "tst_sessionstable.moc"
