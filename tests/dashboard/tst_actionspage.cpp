/*
 * Drives the dashboard's actions page through its form, its buttons and a few direct calls, over a
 * store and a desktop that records calls instead of carrying them out. Results are read back from
 * the store's list, the rows on screen, the recorded calls and the saved actions.json. Some tests
 * replace the store's actions with their own, others count on the two it starts with. After a
 * change to the list, the page is flushed and the event loop run before its rows are read.
 */
#include "core/textutil.h"
#include "dashboard/actions/actionrow.h"
#include "dashboard/actions/actionspage.h"
#include "notch/actions/actionstab.h"
#include "notch/actions/savedactionrow.h"
#include "services/storage.h"
#include "support/viewfixture.h"
#include "theme/elidedlabel.h"
#include "theme/errorline.h"
#include "theme/styledbutton.h"

#include <QLineEdit>
#include <QtTest>

// The dashboard's page of saved shell commands: the form, the folder picker
// and the list with its run and delete buttons.
class ActionsPageTest : public QObject, ViewFixture
{
    Q_OBJECT

    // The rows on screen, top to bottom. A row added to a shown list shows from
    // the event loop, so the loop runs first.
    template<class Row>
    static QList<Row *> shownRows(QWidget &owner)
    {
        QCoreApplication::processEvents();
        return shownChildren<Row>(owner);
    }
    static QStringList rowNames(ActionsPage &page)
    {
        // The flush comes before shownRows runs the event loop, so the names read belong to the
        // list after the latest change in the store.
        page.flush();
        QStringList names;
        // The search by object name starts at the row, because the page's form has a widget called
        // "name" as well.
        for (auto *row : shownRows<ActionRow>(page))
            names << row->findChild<ElidedLabel *>("name")->text();
        return names;
    }
    static QStringList names(const QList<SavedAction> &actions)
    {
        QStringList names;
        for (const SavedAction &action : actions)
            names << action.name;
        return names;
    }
    // No id is set here; tests that need one read it back from the store after setActions.
    static SavedAction action(const QString &name, const QString &command, const QString &directory = {})
    {
        SavedAction a;
        a.name = name;
        a.command = command;
        a.directory = directory;
        return a;
    }
    // The caller owns the page. As a local of the test function it is gone before cleanup takes
    // down the store it works on.
    std::unique_ptr<ActionsPage> shownPage()
    {
        auto page = std::make_unique<ActionsPage>(*store, desktop);
        page->resize(1100, 700);
        page->show();
        return page;
    }

private slots:
    // QtTest calls init and cleanup around every data row too, not just around each test function,
    // so a row that adds an action does not change the count the next row starts from.
    void init() { setUpStore(); }
    void cleanup() { tearDownStore(); }

    void add_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<bool>("added");
        QTest::newRow("all empty") << "" << "" << "" << false;
        QTest::newRow("no command") << "Build" << "" << "~/src" << false;
        QTest::newRow("no name") << "" << "make build" << "" << false;
        QTest::newRow("name and command") << "Build" << "make build" << "" << true;
        QTest::newRow("with a folder") << "Serve" << "python3 -m http.server" << "~/site" << true;
        // Three spaces count as a name, and the spaces around ls and /tmp are saved as well:
        // neither the check of the name nor the save trims.
        QTest::newRow("blank name kept as typed") << "   " << " ls " << " /tmp " << true;
        // The row's labels must give this text back character for character, with no tag or
        // ampersand lost.
        QTest::newRow("markup and ampersand") << "R&D <b>x</b>" << "a && b" << "" << true;
    }
    void add()
    {
        QFETCH(QString, name);
        QFETCH(QString, command);
        QFETCH(QString, directory);
        QFETCH(bool, added);
        auto page = shownPage();
        // A copy, so the click on Add cannot change what the later checks compare against.
        const QList<SavedAction> before = store->actions();
        page->setName(name);
        page->setCommand(command);
        page->setDirectory(directory);
        click(page->findChild<StyledButton *>("add"));

        if (!added) {
            // A refused add changes nothing at all: the list and the rows stay, and the form keeps
            // its text so that the user can fill in the missing part.
            QCOMPARE(store->actions(), before);
            QCOMPARE(page->name(), name);
            QCOMPARE(page->command(), command);
            QCOMPARE(page->directory(), directory);
            QCOMPARE(rowNames(*page), names(before));
            return;
        }
        QCOMPARE(store->actions().size(), before.size() + 1);
        // The new action goes to the end, and the older ones keep their content and order.
        QCOMPARE(store->actions().mid(0, before.size()), before);
        const SavedAction &saved = store->actions().last();
        QCOMPARE(saved.name, name);
        QCOMPARE(saved.command, command);
        QCOMPARE(saved.directory, directory);
        // Deleting goes by id, so a new action needs one from the start.
        QVERIFY(!saved.id.isNull());
        // A successful add empties the form for the next action, unlike a refused one.
        QCOMPARE(page->name(), QString());
        QCOMPARE(page->command(), QString());
        QCOMPARE(page->directory(), QString());
        // Saving finishes some time after the click, so this polls. Loading gives an optional,
        // hence the wrapped list.
        QTRY_COMPARE(Storage::load<QList<SavedAction>>("actions.json"), std::optional(store->actions()));

        QCOMPARE(rowNames(*page), names(store->actions()));
        ActionRow *row = shownRows<ActionRow>(*page).last();
        // The "> " belongs to the row only; the stored command, compared above, has no prefix.
        QCOMPARE(row->findChild<ElidedLabel *>("command")->text(), "> " + command);
        auto *folder = row->findChild<ElidedLabel *>("directory");
        // Without a folder the row has no directory label at all, rather than an empty one.
        QCOMPARE(folder != nullptr, !directory.isEmpty());
        if (folder)
            QCOMPARE(folder->text(), directory);
    }

    void folderPicker_data()
    {
        QTest::addColumn<QString>("chosen"); // "HOME" stands for the fixture's home folder
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("directory");
        QTest::newRow("home") << "HOME" << false << "~";
        // The home part is shortened to ~, and the space in the folder's name is neither quoted
        // nor escaped.
        QTest::newRow("inside") << "HOME/src/web app" << false << "~/src/web app";
        QTest::newRow("outside") << "/srv/app" << false << "/srv/app";
        // Shortening has to respect whole path parts: HOME-old begins with the same letters as
        // HOME but lies outside it, so it must not turn into ~-old/x.
        QTest::newRow("lookalike sibling") << "HOME-old/x" << false << "HOME-old/x";
        // A cancelled picker gives no folder, and the text typed earlier stays in the field.
        QTest::newRow("cancel") << "" << true << "typed before";
    }
    void folderPicker()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, cancel);
        QFETCH(QString, directory);
        const QString home = store->home();
        auto page = shownPage();
        page->setName("kept");
        page->setDirectory("typed before");
        // On cancel chosenFolder is left unset, which is how the recording desktop plays a picker
        // closed without a choice.
        if (!cancel)
            desktop.chosenFolder = chosen.replace("HOME", home);
        click(page->findChild<StyledButton *>("folder"));
        QCOMPARE(desktop.calls.size(), 1);
        QCOMPARE(desktop.calls[0].action, QString("chooseFolder"));
        // The picker is handed the home folder, although the folder field already holds other
        // text.
        QCOMPARE(desktop.calls[0].arguments.value(1), home);
        // The replacement matters to the lookalike row only, whose expected text still contains
        // HOME because the path is not shortened.
        QCOMPARE(page->directory(), directory.replace("HOME", home));
        QCOMPARE(page->name(), QString("kept"));
        QCOMPARE(store->actions().size(), 2); // choosing a folder adds nothing
    }

    void deleteKeepsTheOrderAndSaves()
    {
        store->setActions({action("A", "a"), action("B", "b"), action("C", "c"), action("D", "d")});
        auto page = shownPage();
        QCOMPARE(rowNames(*page), QStringList({"A", "B", "C", "D"}));
        // Taken before the click: afterwards index 1 is C.
        const QUuid b = store->actions()[1].id;
        click(shownRows<ActionRow>(*page)[1]->findChild<StyledButton *>("delete"));
        QCOMPARE(names(store->actions()), QStringList({"A", "C", "D"}));
        // Written off the GUI thread, soon.
        QTRY_COMPARE(Storage::load<QList<SavedAction>>("actions.json"), std::optional(store->actions()));
        // Names can repeat, so the id is what proves that this very action is gone.
        QVERIFY(std::none_of(store->actions().begin(), store->actions().end(),
                             [&](const SavedAction &each) { return each.id == b; }));
        QCOMPARE(rowNames(*page), QStringList({"A", "C", "D"}));

        // Deleting the last one leaves the form alone on the page.
        for (const SavedAction &each : QList<SavedAction>(store->actions()))
            page->remove(each.id);
        // The loop above walks a copy, since each remove shortens the store's own list.
        QCOMPARE(rowNames(*page), QStringList());
        // An optional holding an empty list is not the same as no value: the emptied list itself
        // has to be saved and load again.
        QTRY_COMPARE(Storage::load<QList<SavedAction>>("actions.json"), std::optional(QList<SavedAction>()));
    }

    // Deleting by keyboard goes on at the next row's delete button, else the
    // previous row's, else the form's Add button.
    void deleteByKeyboardKeepsTheFocusInTheList_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QString>("focused");
        QTest::newRow("middle row: the next") << QStringList{"A", "B", "C"} << 1 << "Delete C";
        QTest::newRow("first row: the next") << QStringList{"A", "B", "C"} << 0 << "Delete B";
        QTest::newRow("last row: the previous") << QStringList{"A", "B", "C"} << 2 << "Delete B";
        QTest::newRow("only row: Add") << QStringList{"A"} << 0 << "Add";
    }
    void deleteByKeyboardKeepsTheFocusInTheList()
    {
        QFETCH(QStringList, actions);
        QFETCH(int, deleted);
        QFETCH(QString, focused);
        QList<SavedAction> saved;
        for (const QString &name : actions)
            saved.append(action(name, "true"));
        store->setActions(saved);
        auto page = shownPage();
        page->activateWindow();
        // A widget gets the keyboard focus only in an active window, so this wait has to come
        // before setFocus.
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
        auto *button = shownRows<ActionRow>(*page)[deleted]->findChild<StyledButton *>("delete");
        button->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), button);

        QList<QWidget *> focusPath;
        // Records every stop of the focus, including a null widget when the focus is lost in
        // between, so that any detour makes the path longer than one.
        const auto watch = connect(qApp, &QApplication::focusChanged,
                                   [&](QWidget *, QWidget *now) { focusPath.append(now); });
        // Space presses the focused button, so the deletion takes the keyboard's way and not the
        // mouse's.
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(store->actions().size(), actions.size() - 1);
        // The list has to be brought up to date and the pending events handled before the focus is
        // read; until then it may not have reached its final place.
        page->flush();
        QCoreApplication::processEvents();
        disconnect(watch);
        QVERIFY(QApplication::focusWidget());
        QWidget *now = QApplication::focusWidget();
        auto *nowButton = qobject_cast<QAbstractButton *>(now);
        // The accessible name counts first, as in "Delete C"; a button without one is known by its
        // text. A widget with neither compares as empty and fails.
        QCOMPARE(now->accessibleName().isEmpty() && nowButton ? nowButton->text() : now->accessibleName(), focused);
        // Straight there: never through the sidebar or the page's top.
        QCOMPARE(focusPath.size(), 1);
    }

    // A delete repaints the rows that move up, not the form above the list nor
    // the rows above the deleted one (thousands of actions: every delete would
    // otherwise repaint the whole page).
    void deleteRepaintsOnlyTheRowsBelow()
    {
        // Enough rows to leave several below the deleted one, which the check for more than 6
        // shown rows confirms.
        QList<SavedAction> many;
        for (int i = 0; i < 40; ++i)
            many.append(action(QString("Action %1").arg(i), "make"));
        store->setActions(many);
        auto page = shownPage();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        // These pointers are used after the delete as well, so the test also expects the page to
        // keep the widgets of the remaining rows rather than build new ones.
        const QList<ActionRow *> rows = shownRows<ActionRow>(*page);
        QVERIFY(rows.size() > 6);

        // Notes which of the watched widgets received a paint event, however often.
        struct Paints : QObject
        {
            QSet<QObject *> painted;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    painted.insert(watched);
                // False passes the event on, so the widgets still paint as usual.
                return false;
            }
        } paints;
        const QList<QWidget *> above = {page->findChild<QWidget *>("name"), page->findChild<QWidget *>("add"),
                                        rows[0], rows[1]};
        // The filters go on just before the delete, so what the page painted while opening does
        // not count.
        for (QWidget *widget : above)
            widget->installEventFilter(&paints);
        rows[3]->installEventFilter(&paints);
        // Index 2 is "Action 2": rows 0 and 1 lie above it and must stay untouched, while rows[3]
        // moves up by one place.
        page->remove(store->actions()[2].id);
        page->flush();
        QTRY_VERIFY(paints.painted.contains(rows[3])); // moved up into the deleted row's place
        QCOMPARE(rowNames(*page).mid(0, 3), QStringList({"Action 0", "Action 1", "Action 3"}));
        // Checked only after rows[3] has painted and the events have run once more; an earlier
        // look would pass simply because no repaint had happened yet.
        for (QWidget *widget : above)
            QVERIFY2(!paints.painted.contains(widget), qPrintable(widget->objectName()));
    }

    void runOpensATerminalAndBeepsOnFailure()
    {
        store->setActions({action("Serve", "python3 -m http.server", "~/site"), action("List", "ls -la")});
        auto page = shownPage();
        page->flush();
        const QList<ActionRow *> rows = shownRows<ActionRow>(*page);
        QCOMPARE(rows.size(), 2);
        click(rows[0]->findChild<StyledButton *>("run"));
        click(rows[1]->findChild<StyledButton *>("run"));
        // The arguments are command, folder and name, in this order. An action without a folder
        // passes an empty string, as List does below.
        const DesktopCall serve{"openInTerminal", {"python3 -m http.server", "~/site", "Serve"}};
        const DesktopCall list{"openInTerminal", {"ls -la", "", "List"}};
        QCOMPARE(desktop.calls, QList<DesktopCall>({serve, list}));

        QVERIFY(page->error().isEmpty());

        // No terminal: a beep, and the page says why until a run works.
        desktop.succeeds = false;
        click(rows[0]->findChild<StyledButton *>("run"));
        // The record keeps growing, so the two earlier runs are still in front. The failed attempt
        // is logged like any other, and the beep follows it.
        QCOMPARE(desktop.calls, QList<DesktopCall>({serve, list, serve, {"beep", {}}}));
        QVERIFY2(page->error().contains("no terminal emulator"), qPrintable(page->error()));
        auto *line = page->findChild<QWidget *>("actionError");
        QVERIFY(line && line->isVisible());
        // The line's accessible name carries the same text, so that assistive technology gets the
        // reason too.
        QCOMPARE(line->accessibleName(), page->error());
        desktop.succeeds = true;
        click(rows[1]->findChild<StyledButton *>("run"));
        QVERIFY(page->error().isEmpty());
        // isHidden means the line itself was hidden; it would not be true merely because a parent
        // is out of sight.
        QVERIFY(line->isHidden());
    }

    // Two clicks at the same place reach the same Run, also when the first
    // one failed and its line showed, or the line went again.
    void aFailedRunMovesNoRow()
    {
        store->setActions({action("Serve", "python3 -m http.server", "~/site"), action("List", "ls -la")});
        auto page = shownPage();
        page->flush();
        // Looks the button up anew on each call and gives its place in page coordinates, once
        // pending layout events have run. The last row is taken because anything that grows above
        // the list would push it down.
        auto placeOfRun = [&page] {
            QCoreApplication::processEvents();
            auto *run = shownRows<ActionRow>(*page).last()->findChild<StyledButton *>("run");
            return QRect(run->mapTo(page.get(), QPoint()), run->size());
        };
        const QRect before = placeOfRun();
        desktop.succeeds = false;
        click(shownRows<ActionRow>(*page).last()->findChild<StyledButton *>("run"));
        QVERIFY(page->findChild<ErrorLine *>("actionError")->isVisible());
        QCOMPARE(placeOfRun(), before);
        desktop.succeeds = true;
        click(shownRows<ActionRow>(*page).last()->findChild<StyledButton *>("run"));
        QVERIFY(page->findChild<ErrorLine *>("actionError")->isHidden());
        QCOMPARE(placeOfRun(), before);
    }

    // A line about a failed run goes when the next act works or when it is
    // dismissed; an act that does nothing leaves it.
    void failedRunLineGoes_data()
    {
        // The words in this column are the ones failedRunLineGoes branches on; "dismiss" is
        // handled by its final else.
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("stays");
        QTest::newRow("a successful add") << "add" << false;
        QTest::newRow("an add without a command") << "empty add" << true;
        QTest::newRow("a remove") << "remove" << false;
        QTest::newRow("a run that works") << "run" << false;
        QTest::newRow("dismissed") << "dismiss" << false;
    }
    void failedRunLineGoes()
    {
        QFETCH(QString, next);
        QFETCH(bool, stays);
        store->setActions({action("Serve", "python3 -m http.server", "~/site"), action("List", "ls -la")});
        auto page = shownPage();
        page->flush();
        desktop.succeeds = false;
        click(shownRows<ActionRow>(*page).first()->findChild<StyledButton *>("run"));
        auto *line = page->findChild<ErrorLine *>("actionError");
        QVERIFY(line && line->isVisible());
        // Needed by the "run" case: a second failure would keep the line up.
        desktop.succeeds = true;
        if (next == "add" || next == "empty add") {
            page->setName("Build");
            // The empty command makes this the add that does nothing, so the line has to stay.
            page->setCommand(next == "add" ? "make" : "");
            click(page->findChild<StyledButton *>("add"));
        } else if (next == "remove") {
            click(shownRows<ActionRow>(*page).last()->findChild<StyledButton *>("delete"));
        } else if (next == "run") {
            click(shownRows<ActionRow>(*page).last()->findChild<StyledButton *>("run"));
        } else {
            QVERIFY(line->dismissButton()->isVisible());
            click(line->dismissButton());
        }
        // The widget and the page's error text must agree: both stay or both go.
        QCOMPARE(line->isVisible(), stays);
        QCOMPARE(page->error().isEmpty(), !stays);
    }

    // The error line names the real reason no window opened.
    void runFailureSaysWhy_data()
    {
        // Each row pairs a problem reported by the desktop with a part of the sentence the user
        // must see.
        QTest::addColumn<TerminalOpening::Problem>("problem");
        QTest::addColumn<QString>("says");
        QTest::newRow("no terminal") << TerminalOpening::Problem::noTerminal
                                     << "no terminal emulator was found. Install one (such as xterm)";
        QTest::newRow("script not written")
            << TerminalOpening::Problem::noScript << "start-up script could not be written to the private runtime folder";
        QTest::newRow("terminal did not start") << TerminalOpening::Problem::notStarted << "/usr/bin/xterm did not start";
    }
    void runFailureSaysWhy()
    {
        QFETCH(TerminalOpening::Problem, problem);
        QFETCH(QString, says);
        store->setActions({action("Serve", "python3 -m http.server", "~/gone")});
        auto page = shownPage();
        page->flush();
        desktop.succeeds = false;
        desktop.terminalProblem = problem;
        click(shownRows<ActionRow>(*page).first()->findChild<StyledButton *>("run"));
        QVERIFY2(page->error().startsWith("Could not open a terminal window: "), qPrintable(page->error()));
        // An inserted part such as the path can be wrapped in invisible isolate characters, which
        // would break up the text searched for, so they are removed first.
        QVERIFY2(TextUtil::withoutIsolates(page->error()).contains(says), qPrintable(page->error()));
        // The parentheses keep the commas inside the braces from being read as separate macro
        // arguments.
        QCOMPARE(desktop.calls.last(), (DesktopCall{"beep", {}}));
    }

    // The search text lives in the store, but this page does not filter by it: the two actions the
    // store starts with both stay on screen.
    void searchHidesNothing()
    {
        auto page = shownPage();
        store->setSearch("no such action");
        QCOMPARE(rowNames(*page), names(store->actions()));
        QCOMPARE(rowNames(*page).size(), 2);
    }

    // The tab and the page know only the store, not each other, so a change made in one has to
    // reach the other through it. Two actions, plus one added in the tab, less one deleted on the
    // page, leave two.
    void notchTabAndPageShareTheList()
    {
        auto page = shownPage();
        ActionsTab tab(*store, desktop);
        tab.resize(560, 300);
        tab.show();
        tab.setName("From the notch");
        tab.setCommand("make");
        tab.add();
        QCOMPARE(rowNames(*page).last(), QString("From the notch"));

        click(shownRows<ActionRow>(*page).first()->findChild<StyledButton *>("delete"));
        // Polled, because only the page was flushed; the tab catches up from the event loop.
        QTRY_COMPARE(shownRows<SavedActionRow>(tab).size(), 2);
        QCOMPARE(shownRows<SavedActionRow>(tab).first()->action(), store->actions().first());
    }
};

// The Q_OBJECT class is declared in a .cpp, so the code moc generates for it has to be included at
// the end; without it the test would not link.
QTEST_MAIN(ActionsPageTest)
#include "tst_actionspage.moc"
