/*
 * Opens context menus over live views, changes the data beneath them and then picks an item by
 * keyboard. makeCase() seeds the store, builds a view and packs the steps of one menu into a Case;
 * rowChangesWhileTheMenuIsOpen() runs them in a fixed order: find the anchor, open the menu, apply
 * the change, choose, check. QPointers to the row and the menu show when each is deleted. The
 * views refer to the store of the fixture f, so a Case has to be gone before cleanup() resets it.
 * Two further tests look at the pixels and palette of the menu itself.
 */
#include "sessionsfixture.h"

#include "dashboard/board/boardcard.h"
#include "dashboard/board/boardcolumn.h"
#include "dashboard/board/boardpage.h"
#include "dashboard/chat/chatpage.h"
#include "dashboard/chat/chattext.h"
#include "dashboard/overview/topprojectscard.h"
#include "dashboard/sessions/sessionstable.h"
#include "dashboard/sessions/sessionstablemodel.h"
#include "notch/actions/actionstab.h"
#include "notch/actions/savedactionrow.h"
#include "notch/sessions/sessioncard.h"
#include "notch/sessions/sessionstab.h"
#include "notch/views/savedworkspacecard.h"
#include "notch/views/viewstab.h"
#include "theme/contextmenu.h"
#include "theme/ds.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QPointer>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// The session id also goes into the folder and the prompt, so that two sessions never share
// either.
QJsonObject hookEvent(const QString &session, const QString &event)
{
    return QJsonObject{{"session_id", session}, {"hook_event_name", event}, {"cwd", "/src/" + session},
                       {"prompt", "Work on " + session}};
}

// Sends the context menu event straight to the widget, at its centre, without a mouse press. The
// handler has run by the time this returns.
void rightClick(QWidget *widget)
{
    const QPoint at = widget->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
}

// Each call makes a new id, by which the checks tell which action survived a deletion after names
// or commands have changed.
SavedAction savedAction(const QString &name, const QString &command)
{
    SavedAction action;
    action.id = QUuid::createUuid();
    action.name = name;
    action.command = command;
    return action;
}

Workspace workspace(const QString &name)
{
    Workspace each;
    each.id = QUuid::createUuid();
    each.name = name;
    each.layout = ViewLayout::single;
    return each;
}

// The path built here is what the "Open Folder" check expects: "alpha" gives "/src/alpha".
ProjectRow projectRow(const QString &name)
{
    ProjectRow row;
    row.name = name;
    row.path = "/src/" + name;
    row.sessions = 1;
    return row;
}

// Runs the deletions a store change queued, as the event loop would.
void settle()
{
    // processEvents() alone can leave deferred deletions pending, so they are sent explicitly
    // first; null stands for every receiver.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Picks an item of an open menu with the keyboard, as a user would.
bool choose(QMenu *menu, const QString &text)
{
    // Looks before each press of Down, as the wanted item may already be active. With two actions
    // it looks three times, after zero, one and two presses, and then gives up with false.
    for (int step = 0; step <= menu->actions().size(); ++step) {
        if (menu->activeAction() && menu->activeAction()->text() == text) {
            QTest::keyClick(menu, Qt::Key_Return);
            return true;
        }
        QTest::keyClick(menu, Qt::Key_Down);
    }
    return false;
}

// Gives the first action with this exact text, or null when the menu has none.
QAction *itemOf(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

// Every context menu of the app: the row it was opened on may move or go
// while it is open; the menu stays, nothing crashes, and the item chosen
// afterwards acts on what the menu was opened for.
class ContextMenusTest : public QObject
{
    Q_OBJECT

    // One menu's case: where it opens, what the store does meanwhile, what
    // the user picks, and what that must have done.
    struct Case
    {
        // Owns the view. The closures below hold plain pointers into it, so they may run only
        // while the Case lives.
        std::unique_ptr<QWidget> view;
        std::function<QWidget *()> anchor;      // the row or card the menu is opened on
        std::function<void(QWidget *)> open;    // opens the menu on it (a right click by default)
        std::function<void()> change;           // the store change that moves or removes it
        // Must match the action's text exactly, as choose() and itemOf() compare whole strings.
        QString item;
        // Runs after the item was chosen and the menu is gone.
        std::function<void()> check;
        ContextMenu::Look look = ContextMenu::Look::light;
        bool rowGoes = true;                    // the change takes the anchor away
    };

    // New for each test function and data row, so recorded desktop calls never carry over from one
    // menu to the next.
    std::unique_ptr<SessionsFixture> f;

    // Seeds the store, builds the view and fills in the closures, but opens and changes nothing
    // yet. The name has to be one of the branches below; any other leaves the Case without a view.
    Case makeCase(const QString &menu)
    {
        Case c;
        AppStore &store = *f->store;
        RecordingDesktopActions &desktop = f->desktop;
        // Makes a check that exactly one desktop call was recorded, copyText with this id, so a
        // second call or another session's id fails. The id is captured by value because the check
        // runs long after makeCase() has returned.
        const auto copiedId = [this](const QString &id) {
            return [this, id] { QCOMPARE(f->desktop.calls, (QList<DesktopCall>{{"copyText", {id}}})); };
        };
        if (menu == "session card") {
            store.handleHookEvent(hookEvent("a", "UserPromptSubmit"));
            f->offset += 1;
            store.handleHookEvent(hookEvent("b", "UserPromptSubmit"));
            auto *tab = new SessionsTab(store, desktop);
            c.view.reset(tab);
            // Finds the card by session id and not by position, since the order of the cards is
            // not what is tested.
            c.anchor = [tab]() -> QWidget * {
                for (SessionCard *card : tab->sessionCards())
                    if (card->session().id == "a")
                        return card;
                return nullptr;
            };
            // A day later only b is active.
            c.change = [this, &store] {
                // "a" is then 86,401 seconds past its prompt and drops out, while the new prompt
                // keeps "b" active.
                f->offset += 24 * 3600;
                store.handleHookEvent(hookEvent("b", "UserPromptSubmit"));
            };
            c.item = "Copy Session ID";
            c.check = [tab, copied = copiedId("a")] {
                QCOMPARE(tab->sessionCards().size(), 1);
                copied();
            };
            c.look = ContextMenu::Look::dark;
        } else if (menu == "board card") {
            store.handleHookEvent(hookEvent("a", "UserPromptSubmit"));
            auto *page = new BoardPage(store, desktop);
            c.view.reset(page);
            // Null while the column is empty; the test keeps asking until a card is there.
            c.anchor = [page]() -> QWidget * {
                const QList<BoardCard *> cards = page->working()->cards();
                return cards.isEmpty() ? nullptr : cards.first();
            };
            // The session moves from "Working" to the next column.
            c.change = [&store] { store.handleHookEvent(hookEvent("a", "Stop")); };
            c.item = "Copy Session ID";
            c.check = [this, page, copied = copiedId("a")] {
                // The column must already be without the card, even though the widget itself was
                // kept for the open menu.
                QCOMPARE(page->working()->cards().size(), 0);
                copied();
            };
        } else if (menu == "sessions table") {
            f->addClaude("a", "/w/alpha", 10, "Alpha task", 1);
            f->addClaude("b", "/w/beta", 20, "Beta task", 1);
            f->refresh();
            auto *table = new SessionsTable(store, desktop, "Sessions");
            c.view.reset(table);
            // Table rows are not widgets, so the viewport serves as the anchor. It outlives any
            // row, hence rowGoes is false below.
            c.anchor = [table] { return table->view()->viewport(); };
            // Opens the menu with a left click in the Action column of the first row. That row
            // must be "a", or the id expected later would be the wrong one.
            c.open = [table](QWidget *viewport) {
                QCOMPARE(table->rowIds().first(), QString("a"));
                // visualRect() answers in viewport coordinates, which is why the click goes to the
                // viewport and not to the view.
                const QRect cell = table->view()->visualRect(table->model()->index(0, SessionsTableModel::Action));
                QTest::mouseClick(viewport, Qt::LeftButton, {}, cell.center());
            };
            // The search leaves "b" as the one row, in the place where "a" was.
            c.change = [&store] { store.setSearch("beta"); };
            c.item = "Copy Session ID";
            c.check = [table, copied = copiedId("a")] {
                table->flush();
                QCOMPARE(table->rowIds(), QStringList{"b"});
                copied();
            };
            c.rowGoes = false;
        } else if (menu == "saved action row") {
            const SavedAction build = savedAction("Build", "make");
            store.updateActions([&](QList<SavedAction> &actions) { actions = {build}; });
            auto *tab = new ActionsTab(store, desktop);
            c.view.reset(tab);
            c.anchor = [tab] { return tab->findChild<SavedActionRow *>(); };
            // Another action arrives above it and this one is edited: its row is replaced.
            const SavedAction test = savedAction("Test", "make check");
            // The edit comes before the prepend, while index 0 is still Build. Afterwards the list
            // is Test, Build, so a deletion by the old position would remove Test; the check wants
            // Test to be the one left.
            c.change = [&store, test] {
                store.updateActions([&](QList<SavedAction> &actions) {
                    actions[0].command = "make all";
                    actions.prepend(test);
                });
            };
            c.item = "Delete";
            c.check = [&store, test] {
                QCOMPARE(store.actions().size(), 1);
                QCOMPARE(store.actions().first().id, test.id);
            };
            c.look = ContextMenu::Look::dark;
        } else if (menu == "saved workspace card") {
            const Workspace mine = workspace("Mine");
            store.updateWorkspaces([&](QList<Workspace> &all) { all = {mine}; });
            auto *tab = new ViewsTab(store, desktop);
            c.view.reset(tab);
            c.anchor = [tab] { return tab->findChild<SavedWorkspaceCard *>(); };
            const Workspace other = workspace("Other");
            // Both position and name of the workspace change: index 0 is now Other, and "Mine" is
            // called "Mine, renamed". Delete therefore has to find it by something else, and Other
            // must remain.
            c.change = [&store, other] {
                store.updateWorkspaces([&](QList<Workspace> &all) {
                    all[0].name = "Mine, renamed";
                    all.prepend(other);
                });
            };
            c.item = "Delete";
            c.check = [&store, other] {
                QCOMPARE(store.workspaces().size(), 1);
                QCOMPARE(store.workspaces().first().id, other.id);
            };
            c.look = ContextMenu::Look::dark;
        } else if (menu == "top projects row") {
            auto *card = new TopProjectsCard(store, desktop);
            // The rows are handed to the card directly, so this case needs nothing in the store.
            card->setRows({projectRow("alpha"), projectRow("beta")}, false);
            c.view.reset(card);
            c.anchor = [card] { return card->rowWidgets().first(); };
            // Alpha leaves the range; its row must not turn into another project's.
            c.change = [card] { card->setRows({projectRow("gamma"), projectRow("beta")}, false); };
            c.item = "Open Folder";
            c.check = [this, card] {
                QCOMPARE(f->desktop.calls, (QList<DesktopCall>{{"reveal", {"/src/alpha"}}}));
                QCOMPARE(card->rowWidgets().size(), 2);
            };
        } else if (menu == "chat text") {
            f->addClaude("a", "/w/alpha", 10, "Alpha task", 1);
            f->addClaude("b", "/w/beta", 20, "Beta task", 1);
            f->refresh();
            auto *page = new ChatPage(store, desktop);
            c.view.reset(page);
            // Null until the messages of "a" are shown, so the test waits here for the chat to
            // load.
            c.anchor = [page]() -> QWidget * {
                for (ChatText *text : page->messageList()->findChildren<ChatText *>())
                    if (text->text() == "Alpha task" && text->isVisible())
                        return text;
                return nullptr;
            };
            // Selects the whole text first, so the copy expected below is all of "Alpha task".
            c.open = [](QWidget *text) {
                static_cast<ChatText *>(text)->selectAll();
                rightClick(text);
            };
            // Switching to the other chat takes the message away from under its menu.
            c.change = [&store] { store.setSelectedChatSession(QString("b")); };
            c.item = "Copy";
            // Waits for the switched chat to finish loading, then expects the text of the old one,
            // not "Beta task".
            c.check = [this, page, copied = [this] {
                QCOMPARE(f->desktop.calls, (QList<DesktopCall>{{"copyText", {"Alpha task"}}}));
            }] {
                QTRY_VERIFY(!page->loading());
                copied();
            };
        }
        // Set after the branches, so a case that brings its own way of opening keeps it.
        if (!c.open)
            c.open = rightClick;
        return c;
    }

private slots:
    void init()
    {
        f = std::make_unique<SessionsFixture>();
        f->refresh();
    }
    // The test's Case is a local and has already destroyed its view by now, so the store goes
    // last.
    void cleanup() { f.reset(); }

    // The dark menu has a light edge, seen against the dark cards and desktop
    // it opens over; the light menu keeps the style's own frame.
    void darkMenuHasAVisibleEdge()
    {
        ContextMenu menu(ContextMenu::Look::dark);
        menu.addItem("Open Chat", [] {});
        menu.addItem("Copy Session ID", [] {});
        menu.open(QPoint(100, 100));
        // The picture is taken once the menu is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        const QImage picture = menu.grab().toImage();
        // Half-way down the left side keeps clear of the corners. Column 0 is the edge and column
        // 3 lies just inside it; the edge must be at least 30 lighter on the scale of 0 to 255.
        const int middle = picture.height() / 2;
        const QColor edge = picture.pixelColor(0, middle);
        const QColor inside = picture.pixelColor(3, middle);
        QVERIFY2(edge.lightness() >= inside.lightness() + 30,
                 qPrintable(QString("edge %1, inside %2").arg(edge.name(), inside.name())));
        menu.close();
    }

    // The row names double as the keys makeCase() compares, so both places must spell them alike.
    void rowChangesWhileTheMenuIsOpen_data()
    {
        QTest::addColumn<QString>("menu");
        for (const char *menu : {"session card", "board card", "sessions table", "saved action row",
                                 "saved workspace card", "top projects row", "chat text"})
            QTest::newRow(menu) << QString(menu);
    }
    void rowChangesWhileTheMenuIsOpen()
    {
        QFETCH(QString, menu);
        Case c = makeCase(menu);
        c.view->resize(1000, 700);
        c.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(c.view.get()));
        // Some views fill their rows after they are shown, so the anchor is asked for again until
        // it exists.
        QTRY_VERIFY(c.anchor());
        // Turns null by itself when the widget is deleted, which the checks before and after the
        // choice rely on.
        QPointer<QWidget> row = c.anchor();

        // The menu opens from a queued call, as from the event loop.
        QTimer::singleShot(0, row, [&] { c.open(row); });
        QTRY_VERIFY(qobject_cast<ContextMenu *>(QApplication::activePopupWidget()));
        // Tracks the menu in the same way, so its deletion shows as null.
        QPointer<ContextMenu> open = qobject_cast<ContextMenu *>(QApplication::activePopupWidget());
        QCOMPARE(open->look(), c.look);
        QVERIFY(itemOf(open, c.item));

        bool changed = false;
        // The flag is set after the change has run, so the wait below cannot end half-way through
        // it.
        QTimer::singleShot(0, c.view.get(), [&] {
            c.change();
            changed = true;
        });
        QTRY_VERIFY(changed);
        QTest::qWait(50); // the views' queued refreshes
        settle();
        // Pending deletions have just been carried out, so a row that is still here was truly held
        // back for its menu.
        QVERIFY2(open && open->isVisible(), "the menu closed under the user");
        QVERIFY2(row, "the row was deleted while its menu was open");

        QVERIFY(choose(open, c.item));
        settle();
        // Choosing an item must delete the menu, not merely hide it.
        QTRY_VERIFY(!open);
        c.check();
        // A row held back for its menu has to go once the menu has closed; without this check it
        // could linger in the view unnoticed.
        if (c.rowGoes)
            QTRY_VERIFY2(!row, "the row stayed after its menu closed");
        QVERIFY(!QApplication::activePopupWidget());
    }

    // Notch menus in the notch's dark look, destructive items in red, in
    // either look.
    void looksAndDestructiveItems_data()
    {
        QTest::addColumn<ContextMenu::Look>("look");
        QTest::newRow("dark") << ContextMenu::Look::dark;
        QTest::newRow("light") << ContextMenu::Look::light;
    }
    void looksAndDestructiveItems()
    {
        QFETCH(ContextMenu::Look, look);
        QWidget anchor;
        QPalette light = anchor.palette();
        // Fixed colours make the light case independent of the platform's theme: the menu opened
        // on this anchor must then have a white window colour.
        light.setColor(QPalette::Window, Qt::white);
        light.setColor(QPalette::Text, Qt::black);
        anchor.setPalette(light);
        anchor.resize(200, 100);
        anchor.show();
        int ran = 0;
        int deleted = 0;
        QPointer<ContextMenu> menu = ContextMenu::on(&anchor, look);
        menu->addItem("Run", [&] { ++ran; });
        menu->addDestructiveItem("Delete", [&] { ++deleted; });
        menu->open(anchor.mapToGlobal(QPoint(10, 10)));
        QTRY_VERIFY(menu->isVisible());

        const QColor window = look == ContextMenu::Look::dark ? DS::ink() : QColor(Qt::white);
        QCOMPARE(menu->palette().color(QPalette::Window), window);
        const QImage shot = menu->grab().toImage();
        // True if any pixel is clearly red: above 150 and more than 60 ahead of both green and
        // blue. A pixel of 200, 60, 60 counts; white text does not, as its channels are equal.
        const auto reddish = [&](QRect area) {
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor pixel = shot.pixelColor(x, y);
                    if (pixel.red() > 150 && pixel.red() > pixel.green() + 60 && pixel.red() > pixel.blue() + 60)
                        return true;
                }
            return false;
        };
        // actionGeometry() is in logical pixels and the image in device pixels. At a ratio of 2,
        // an item at (0, 30) sized 100 by 20 is looked up at (0, 60) sized 200 by 40.
        const qreal dpr = shot.devicePixelRatio();
        const auto inImage = [dpr](QRect r) { return QRect(r.topLeft() * dpr, r.size() * dpr); };
        QVERIFY2(reddish(inImage(menu->actionGeometry(itemOf(menu, "Delete")))), "Delete is not red");
        QVERIFY2(!reddish(inImage(menu->actionGeometry(itemOf(menu, "Run")))), "Run is red");
        QVERIFY(ContextMenu::isDestructive(itemOf(menu, "Delete")));

        // Escape closes it and it goes; nothing was chosen.
        QTest::keyClick(menu, Qt::Key_Escape);
        settle();
        QTRY_VERIFY(!menu);
        // Either callback would raise the sum, so zero shows that neither ran.
        QCOMPARE(ran + deleted, 0);
    }
};

QTEST_MAIN(ContextMenusTest)
#include "tst_contextmenus.moc"
