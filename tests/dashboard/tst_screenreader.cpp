// The dashboard as a screen reader follows it, in process: the current page's
// sidebar row is the checked one; an act that opens a page puts the focus in
// it (never through the sidebar); the sessions table's columns carry their
// captions and its check boxes are checkable cells that selection and their
// toggle action check; the chat's messages come in reading order, named with
// their speaker, and the arrow keys go from one to the next. (Offscreen Qt
// sends no accessibility events: the focus is followed through the
// application's focus changes, which are what a screen reader hears of.)

#include "sessionsfixture.h"

#include "dashboard/board/boardcard.h"
#include "dashboard/board/boardcolumn.h"
#include "dashboard/board/boardpage.h"
#include "dashboard/chat/chatcomposer.h"
#include "dashboard/chat/chatmessagelist.h"
#include "dashboard/chat/chatpage.h"
#include "dashboard/dashboardview.h"
#include "dashboard/pageheader.h"
#include "dashboard/sessions/permissionrow.h"
#include "dashboard/sessions/sessionspage.h"
#include "dashboard/sessions/sessionstable.h"
#include "dashboard/sidebar.h"
#include "dashboard/sidebaritem.h"
#include "theme/armingguard.h"
#include "theme/contextmenu.h"
#include "theme/keyboardaccess.h"
#include "theme/styledbutton.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Sessions of three projects, each with a prompt and replies.
void writeSessions(SessionsFixture &f)
{
    f.addClaude("s1", "/w/atlas", 60, "Refactor the parser", 2);
    f.addClaude("s2", "/w/web", 3600, "Fix the login form", 1);
    f.addClaude("s3", "/w/api", 7200, "Add rate limits", 1);
    f.refresh();
}

struct Window
{
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    DashboardView *view;

    explicit Window(SessionsFixture &f)
    {
        window->resize(1320, 860);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view = new DashboardView(*f.store, f.desktop);
        layout->addWidget(view);
        window->show();
        window->activateWindow();
    }
};

QStringList checkedRows(Sidebar &sidebar)
{
    QStringList checked;
    for (const Sidebar::Group &group : Sidebar::groups())
        for (DashPage page : group.pages) {
            QAccessibleInterface *row = QAccessible::queryAccessibleInterface(sidebar.item(page));
            // The name may go on with the row's badge ("Board, 0 of 1 working").
            if (row->state().checked)
                checked << row->text(QAccessible::Name).section(QStringLiteral(", "), 0, 0);
        }
    return checked;
}

// Every widget that takes the focus while it lives.
struct FocusTrail
{
    QList<QPointer<QWidget>> widgets;
    QMetaObject::Connection connection = QObject::connect(
        qApp, &QApplication::focusChanged, qApp, [this](QWidget *, QWidget *now) { widgets << now; });
    ~FocusTrail() { QObject::disconnect(connection); }
};

} // namespace

class ScreenReaderTest : public QObject
{
    Q_OBJECT
private slots:
    // The sidebar's rows are radio buttons: the current page's is checked and
    // selected.
    void currentPageIsSelected()
    {
        SessionsFixture f;
        writeSessions(f);
        f.store->setDashPage(DashPage::overview);
        Window w(f);
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        Sidebar &sidebar = *w.view->sidebar();
        QAccessibleInterface *board = QAccessible::queryAccessibleInterface(sidebar.item(DashPage::board));
        QCOMPARE(board->role(), QAccessible::RadioButton);
        QCOMPARE(checkedRows(sidebar), QStringList{"Overview"});
        QVERIFY(!board->state().selected);

        board->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(f.store->dashPage(), DashPage::board);
        QTRY_COMPARE(checkedRows(sidebar), QStringList{"Board"});
        QVERIFY(board->state().selected);
    }

    // Return on a Board card opens its chat with the focus in the reply
    // field; the focus passes by neither the sidebar nor a widget of the page
    // that went. A page chosen in the sidebar keeps the focus on its row.
    void focusFollowsAnActIntoItsPage()
    {
        SessionsFixture f;
        writeSessions(f);
        f.store->setDashPage(DashPage::board);
        Window w(f);
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        auto *board = qobject_cast<BoardPage *>(w.view->currentPage());
        QVERIFY(board);
        BoardCard *card = nullptr;
        for (BoardColumn *column : {board->working(), board->needsYou(), board->done()})
            if (!card && !column->cards().isEmpty())
                card = column->cards().first();
        QVERIFY(card);
        QCOMPARE(board->firstFocus(), card);
        card->setFocus(Qt::TabFocusReason);

        FocusTrail trail;
        QTest::keyClick(card, Qt::Key_Return);
        QCOMPARE(f.store->dashPage(), DashPage::chat);
        auto *chat = qobject_cast<ChatPage *>(w.view->currentPage());
        QVERIFY(chat);
        QTRY_COMPARE(QApplication::focusWidget(), chat->composer()->edit());
        QVERIFY(!trail.widgets.isEmpty());
        for (const QPointer<QWidget> &widget : std::as_const(trail.widgets)) {
            QVERIFY2(widget, "the focus went by a widget that is gone");
            QVERIFY2(chat->isAncestorOf(widget), qPrintable("the focus went by " + widget->accessibleName()));
        }

        // From the sidebar, the row keeps the focus.
        SidebarItem *usage = w.view->sidebar()->item(DashPage::usage);
        usage->setFocus(Qt::TabFocusReason);
        QTest::keyClick(usage, Qt::Key_Space);
        QCOMPARE(f.store->dashPage(), DashPage::usage);
        QCOMPARE(QApplication::focusWidget(), usage);

        // "View all"-like acts elsewhere land on the page's title.
        w.view->currentPage()->findChild<QLineEdit *>()->setFocus(Qt::ShortcutFocusReason);
        f.store->setDashPage(DashPage::sessions);
        auto *sessions = qobject_cast<SessionsPage *>(w.view->currentPage());
        QVERIFY(sessions);
        QCOMPARE(QApplication::focusWidget(), sessions->header()->title());
    }

    // "Review permissions" puts the focus on the first pending prompt's
    // row. Answering that row, by the keyboard or a click, tells a screen
    // reader of nothing on the way (no row about to go, no answer): the focus
    // in the row goes straight to the next row, and a click with the focus
    // elsewhere leaves it there.
    void reviewPermissionsFocusesThePrompts_data()
    {
        QTest::addColumn<bool>("byClick");
        QTest::addColumn<QString>("startAt");
        QTest::addColumn<bool>("staysThere");
        QTest::newRow("Space on the focused Allow") << false << "allow" << false;
        QTest::newRow("click, the row focused") << true << "row" << false;
        QTest::newRow("click, its Deny focused") << true << "deny" << false;
        QTest::newRow("click, the next row's Deny focused") << true << "next deny" << true;
        QTest::newRow("click, the page's title focused") << true << "title" << true;
    }

    void reviewPermissionsFocusesThePrompts()
    {
        QFETCH(bool, byClick);
        QFETCH(QString, startAt);
        QFETCH(bool, staysThere);
        KeyboardAccess::install();
        qint64 now = 1000;
        ArmingGuard::setClock([&now] { return now; });
        const auto realClock = qScopeGuard([] { ArmingGuard::setClock({}); });
        SessionsFixture f;
        writeSessions(f);
        for (const char *session : {"s1", "s2", "s3"}) {
            QJsonObject payload{{"session_id", session}, {"cwd", "/w/atlas"}, {"tool_name", "Bash"},
                                {"hook_event_name", "PermissionRequest"}};
            payload.insert("tool_input", QJsonObject{{"command", QString("make ") + session}});
            f.store->handlePermission(payload, [](std::optional<PermissionDecision>) {});
        }
        f.store->setDashPage(DashPage::usage);
        Window w(f);
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        QAbstractButton *review = nullptr;
        QTRY_VERIFY([&] {
            for (QAbstractButton *button : w.view->currentPage()->findChildren<QAbstractButton *>())
                if (button->text() == "Review permissions" && button->isVisible())
                    review = button;
            return review != nullptr;
        }());
        review->setFocus(Qt::TabFocusReason);

        QTest::keyClick(review, Qt::Key_Space);
        QCOMPARE(f.store->dashPage(), DashPage::sessions);
        auto *sessions = qobject_cast<SessionsPage *>(w.view->currentPage());
        QVERIFY(sessions);
        // A busy machine builds the rows over more than one turn.
        QTRY_COMPARE(sessions->permissionRows().size(), 3);
        const QList<PermissionRow *> rows = sessions->permissionRows();
        QCOMPARE(QApplication::focusWidget(), rows[0]);

        // The first row's Allow, once it has been in sight.
        QTRY_VERIFY_WITH_TIMEOUT(rows[0]->armingGuard()->shownSince(), 20000);
        now += 10 * ArmingGuard::kArmingMs;
        const QHash<QString, QWidget *> starts{{"row", rows[0]},
                                               {"allow", rows[0]->allowButton()},
                                               {"deny", rows[0]->denyButton()},
                                               {"next deny", rows[1]->denyButton()},
                                               {"title", sessions->header()->title()}};
        QWidget *start = starts.value(startAt);
        QVERIFY(start);
        start->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), start);
        FocusTrail trail;
        if (byClick)
            QTest::mouseClick(rows[0]->allowButton(), Qt::LeftButton);
        else
            QTest::keyClick(rows[0]->allowButton(), Qt::Key_Space);
        QCOMPARE(f.store->permissions().size(), 2);
        sessions->flushPermissions();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(sessions->permissionRows().size(), 2);
        QWidget *expected = staysThere ? start : rows[1];
        QCOMPARE(QApplication::focusWidget(), expected);
        QList<QWidget *> went;
        QStringList told;
        for (const QPointer<QWidget> &widget : std::as_const(trail.widgets)) {
            went << widget.data();
            told << (widget ? QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name)
                            : QStringLiteral("a widget that is gone"));
        }
        QVERIFY2(went == (staysThere ? QList<QWidget *>{} : QList<QWidget *>{rows[1]}),
                 qPrintable("the focus went by: " + told.join(" | ")));
    }

    // The table's columns are named by their captions; a row's check box cell
    // is checkable; its toggle action and selecting the row check it.
    void sessionsTableReads()
    {
        SessionsFixture f;
        writeSessions(f);
        SessionsTable table(*f.store, f.desktop, QStringLiteral("All sessions"));
        table.resize(1100, 600);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        table.flush();
        QAccessibleInterface *view = QAccessible::queryAccessibleInterface(table.view());
        QAccessibleTableInterface *cells = view->tableInterface();
        QVERIFY(cells);
        QStringList headers;
        for (int column = 0; column < cells->columnCount(); ++column)
            headers << cells->columnDescription(column);
        QCOMPARE(headers, (QStringList{"Select", "Date", "Session", "ID", "Model", "Tokens", "Spend", "Status", "Action"}));
        QCOMPARE(cells->rowCount(), 3);

        QAccessibleInterface *box = cells->cellAt(1, SessionsTableModel::Check);
        QVERIFY(box->state().checkable);
        QVERIFY(!box->state().checked);
        QVERIFY(box->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        const QString second = table.rowIds().at(1);
        QCOMPARE(table.selected(), QSet<QString>{second});
        QVERIFY(cells->cellAt(1, SessionsTableModel::Check)->state().checked);
        QCOMPARE(cells->selectedRowCount(), 1);

        // Selecting a row as a screen reader does checks it; unselecting unchecks it.
        QVERIFY(cells->selectRow(0));
        QCOMPARE(table.selected(), (QSet<QString>{second, table.rowIds().at(0)}));
        QVERIFY(cells->unselectRow(1));
        QCOMPARE(table.selected(), QSet<QString>{table.rowIds().at(0)});

        // Space on the check box cell does the same, and the selection follows.
        table.view()->setFocus(Qt::TabFocusReason);
        table.view()->setCurrentIndex(table.model()->index(2, SessionsTableModel::Check));
        QTest::keyClick(table.view(), Qt::Key_Space);
        QCOMPARE(table.selected().size(), 2);
        QVERIFY(cells->isRowSelected(2));
        // A click elsewhere on a row does not select it.
        const QRect idCell = table.view()->visualRect(table.model()->index(1, SessionsTableModel::Id));
        QTest::mouseClick(table.view()->viewport(), Qt::LeftButton, {}, idCell.center());
        QCOMPARE(table.selected().size(), 2);
        QVERIFY(!cells->isRowSelected(1));
    }

    // The conversation's messages come in reading order, each named with its
    // speaker; from the list, Down reaches the first and Up the last, and the
    // arrows go from message to message.
    void chatReadsInOrder()
    {
        SessionsFixture f;
        f.addClaude("c1", "/w/atlas", 60, "Refactor the parser", 2);
        f.refresh();
        ChatPage page(*f.store, f.desktop);
        QSignalSpy built(&page, &ChatPage::bubblesBuilt);
        page.resize(1000, 700);
        page.show();
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QTRY_VERIFY(!page.loading());
        QTRY_VERIFY(!page.buildingBubbles());
        auto *list = qobject_cast<ChatMessageList *>(page.messageList()->parentWidget()->parentWidget());
        QVERIFY(list);
        QCOMPARE(QAccessible::queryAccessibleInterface(list)->text(QAccessible::Name), QStringLiteral("Conversation"));

        const QStringList expected{"You: Refactor the parser", "Claude: Reply 0", "Claude: Reply 1"};
        QStringList names;
        for (QWidget *message : list->messages())
            names << QAccessible::queryAccessibleInterface(message)->text(QAccessible::Name);
        QCOMPARE(names, expected);
        // In the tree, depth first, the same order.
        QStringList inTree;
        const std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *at) {
            for (int i = 0; i < at->childCount(); ++i) {
                QAccessibleInterface *child = at->child(i);
                if (expected.contains(child->text(QAccessible::Name)))
                    inTree << child->text(QAccessible::Name);
                walk(child);
            }
        };
        walk(QAccessible::queryAccessibleInterface(page.messageList()));
        QCOMPARE(inTree, expected);

        FocusTrail trail;
        list->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), list->messages().first());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // stays on the last
        QCOMPARE(QApplication::focusWidget(), list->messages().last());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        QCOMPARE(QApplication::focusWidget(), list->messages().first());
        QStringList focused;
        for (const QPointer<QWidget> &widget : std::as_const(trail.widgets))
            if (widget && widget != list)
                focused << QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
        QCOMPARE(focused, (QStringList{expected[0], expected[1], expected[2], expected[0]}));

        list->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), list->messages().last());
    }

    // A row's menu cell shows that row's menu by its ShowMenu action, at the
    // cell, its first item current for the keyboard; Space on the cell does
    // the same. No other cell offers it.
    void sessionsMenuCellShowsTheRowsMenu()
    {
        SessionsFixture f;
        writeSessions(f);
        SessionsTable table(*f.store, f.desktop, QStringLiteral("All sessions"));
        table.resize(760, 400);
        table.move(0, 0);
        table.show();
        table.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&table));
        table.flush();
        QAccessibleTableInterface *cells = QAccessible::queryAccessibleInterface(table.view())->tableInterface();
        const QString second = table.rowIds().at(1);
        QAccessibleInterface *menuCell = cells->cellAt(1, SessionsTableModel::Action);
        QCOMPARE(menuCell->text(QAccessible::Name), "Menu of " + table.model()->sessionAt(1).title);
        for (int column = 0; column < SessionsTableModel::ColumnCount; ++column) {
            QCOMPARE(cells->cellAt(1, column)->actionInterface()->actionNames().contains(
                         QAccessibleActionInterface::showMenuAction()),
                     column == SessionsTableModel::Action);
        }

        const auto openMenu = [] { return qobject_cast<ContextMenu *>(QApplication::activePopupWidget()); };
        menuCell->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        QTRY_VERIFY_WITH_TIMEOUT(openMenu() && openMenu()->isVisible(), 30000);
        ContextMenu *menu = openMenu();
        // At the cell (where the screen leaves room), the keyboard in it from its first item.
        QVERIFY2(menu->geometry().adjusted(-2, -2, 2, 2).contains(menuCell->rect().center()),
                 qPrintable(QStringLiteral("menu at %1,%2, cell at %3,%4")
                                .arg(menu->x()).arg(menu->y())
                                .arg(menuCell->rect().center().x()).arg(menuCell->rect().center().y())));
        QCOMPARE(menu->activeAction(), menu->actions().first());
        // It is the row's menu: its Copy Session ID copies that row's id.
        const QList<QAction *> items = menu->actions();
        const auto copy = std::find_if(items.cbegin(), items.cend(), [](QAction *a) { return a->text() == "Copy Session ID"; });
        QVERIFY(copy != items.cend());
        menu->setActiveAction(*copy);
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!openMenu(), 30000);
        QCOMPARE(f.desktop.calls.last(), (DesktopCall{"copyText", {second}}));

        // Space on a menu cell opens its row's menu the same way.
        table.view()->setFocus(Qt::TabFocusReason);
        table.view()->setCurrentIndex(table.model()->index(2, SessionsTableModel::Action));
        QTest::keyClick(table.view(), Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(openMenu() && openMenu()->isVisible(), 30000);
        QCOMPARE(openMenu()->activeAction(), openMenu()->actions().first());
        openMenu()->close();
        QTRY_VERIFY_WITH_TIMEOUT(!openMenu(), 30000);
    }
};

QTEST_MAIN(ScreenReaderTest)
#include "tst_screenreader.moc"
