/*
 * Drives a ViewsTab over a store and a desktop that records its calls: windows are composed, saved
 * as a workspace, listed as cards, then opened or deleted from there. The tab's own name, layout
 * and windows change at once and are compared directly. Rows, cards and views.json may follow
 * later, which is what the QTRY checks wait for. Identity rests on ids, since names may repeat.
 */
#include "notch/darkmenulabel.h"
#include "notch/notchfield.h"
#include "notch/notchiconbutton.h"
#include "notch/views/savedworkspacecard.h"
#include "notch/views/viewstab.h"
#include "support/viewfixture.h"
#include "theme/agenticon.h"
#include "theme/elidedlabel.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

// The composer of terminal workspaces and the list of saved ones.
class ViewsTabTest : public QObject, public ViewFixture
{
    Q_OBJECT

    static QList<QWidget *> windowRows(ViewsTab &tab) { return shownChildren<QWidget>(tab, "window"); }
    // Searches the tab anew on each call, so a test need not hold card pointers across a rebuild
    // of the list.
    static QList<SavedWorkspaceCard *> cards(ViewsTab &tab) { return shownChildren<SavedWorkspaceCard>(tab); }
    QByteArray viewsFile() const { return dataFile("views.json"); }

private slots:
    void init() { setUpStore(); }
    void cleanup() { tearDownStore(); }

    void startsWithOneClaudeWindowInHome()
    {
        ViewsTab tab(*store, desktop);
        tab.resize(560, 400);
        tab.show();
        QCOMPARE(tab.name(), QString());
        QCOMPARE(tab.findChild<DarkMenuLabel *>("layout")->label(), QString("Side by side"));
        QCOMPARE(tab.layout(), ViewLayout::sideBySide);
        const auto rows = windowRows(tab);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]->findChild<DarkMenuLabel *>("agent")->label(), QString("Claude"));
        QCOMPARE(rows[0]->findChild<NotchField *>("directory")->text(), QString("~/"));
        QVERIFY(rows[0]->findChild<NotchField *>("directory")->isMono());
        // With a single window the button does not exist at all; a merely hidden one would still
        // be found by findChild().
        QVERIFY(!rows[0]->findChild<NotchIconButton *>("remove"));
        // These menus are filled from the start: their actions are read without aboutToShow being
        // sent first.
        QCOMPARE(tab.findChild<DarkMenuLabel *>("layout")->menu()->actions().size(), 4);
        QCOMPARE(rows[0]->findChild<DarkMenuLabel *>("agent")->menu()->actions().size(),
                 Agents::allCases().size());
    }

    void saveWithEmptyNameKeepsTheComposition()
    {
        ViewsTab tab(*store, desktop);
        tab.show();
        // A fresh composition has one window, so the count of 2 after the click shows that nothing
        // was reset.
        tab.addWindow();
        click(tab.findChild<NotchIconButton *>("save"));
        QVERIFY(store->workspaces().isEmpty());
        QCOMPARE(tab.windows().size(), 2);
    }

    void saveAppendsAndStartsAfresh()
    {
        ViewsTab tab(*store, desktop);
        tab.resize(560, 400);
        tab.show();
        tab.setLayout(ViewLayout::grid);
        // A label that reads rich text or shortcut marks would swallow parts of this name, while
        // the card has to give it back letter for letter.
        tab.setName("R&D <b>Work</b>");
        tab.setDirectory(tab.windows()[0].id, "~/code/app");
        // The new window takes over the folder set just above instead of starting at "~/".
        click(tab.findChild<QPushButton *>("addWindow"));
        QCOMPARE(tab.windows().size(), 2);
        QCOMPARE(tab.windows()[1].agent, AgentKind::codex);
        QCOMPARE(tab.windows()[1].directory, QString("~/code/app"));
        // Copied before the save, which cuts the tab's own list back to one fresh window.
        const QList<ViewWindow> composed = tab.windows();

        click(tab.findChild<NotchIconButton *>("save"));
        QCOMPARE(store->workspaces().size(), 1);
        const Workspace saved = store->workspaces()[0];
        QCOMPARE(saved.name, QString("R&D <b>Work</b>"));
        QCOMPARE(saved.layout, ViewLayout::grid);
        QCOMPARE(saved.windows, composed);
        QTRY_VERIFY(viewsFile().contains("Work"));

        // A save empties the name and returns to one Claude window in "~/", but the layout stays
        // as chosen.
        QCOMPARE(tab.name(), QString());
        QCOMPARE(tab.layout(), ViewLayout::grid);
        QCOMPARE(tab.windows().size(), 1);
        QCOMPARE(tab.windows()[0].agent, AgentKind::claude);
        QCOMPARE(tab.windows()[0].directory, QString("~/"));
        QTRY_COMPARE(windowRows(tab).size(), 1);

        // The saved card shows the name as typed, the layout and every agent in order.
        QTRY_COMPARE(cards(tab).size(), 1);
        auto *card = cards(tab)[0];
        QCOMPARE(card->findChild<ElidedLabel *>("name")->text(), QString("R&D <b>Work</b>"));
        QCOMPARE(card->findChild<QLabel *>("layout")->text(), QString("Grid"));
        QStringList agents;
        for (auto *label : card->findChildren<QLabel *>("agent")) {
            QCOMPARE(label->textFormat(), Qt::PlainText);
            agents << label->text();
        }
        QCOMPARE(agents, QStringList({"Claude", "Codex"}));
    }

    void sameNameTwiceKeepsBoth()
    {
        ViewsTab tab(*store, desktop);
        tab.show();
        for (int i = 0; i < 2; ++i) {
            // Has to be set again in each round: a save empties the name, and with an empty name
            // nothing is saved.
            tab.setName("Work");
            tab.save();
        }
        QCOMPARE(store->workspaces().size(), 2);
        QVERIFY(store->workspaces()[0].id != store->workspaces()[1].id);
        QTRY_COMPARE(cards(tab).size(), 2);
    }

    void removeButtonOnlyWithTwoWindows()
    {
        ViewsTab tab(*store, desktop);
        tab.show();
        tab.addWindow();
        QTRY_COMPARE(windowRows(tab).size(), 2);
        for (auto *row : windowRows(tab))
            QVERIFY(row->findChild<NotchIconButton *>("remove"));
        // Noted before the click, because the window can no longer be asked for its id afterwards.
        const QUuid second = tab.windows()[1].id;
        click(windowRows(tab)[1]->findChild<NotchIconButton *>("remove"));
        QCOMPARE(tab.windows().size(), 1);
        QVERIFY(tab.windows()[0].id != second);
        QTRY_COMPARE(windowRows(tab).size(), 1);
        QVERIFY(!windowRows(tab)[0]->findChild<NotchIconButton *>("remove"));
    }

    void agentMenuSetsTheWindowsAgent()
    {
        ViewsTab tab(*store, desktop);
        tab.show();
        auto *menu = windowRows(tab)[0]->findChild<DarkMenuLabel *>("agent")->menu();
        // Picks the item by the agent's name, so the order of the menu does not matter. actions()
        // returns a copy of the list, which the trigger cannot change under the loop.
        for (QAction *action : menu->actions())
            if (action->text() == Agents::name(AgentKind::codex))
                action->trigger();
        QCOMPARE(tab.windows()[0].agent, AgentKind::codex);
        // Waiting for exactly one row keeps the index in the next check within range.
        QTRY_COMPARE(windowRows(tab).size(), 1);
        QTRY_COMPARE(windowRows(tab)[0]->findChild<DarkMenuLabel *>("agent")->label(), QString("Codex"));
    }

    // A folder inside the home folder is shortened to a tilde, and the match has to end at a
    // slash. With a home of /tmp/h, /tmp/h/x gives ~/x, but /tmp/hx merely begins with the same
    // letters and stays whole.
    void folderPicker_data()
    {
        QTest::addColumn<QString>("chosen"); // "HOME" stands for the fixture's home folder
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("directory");
        QTest::newRow("home") << "HOME" << false << "~";
        QTest::newRow("inside") << "HOME/x" << false << "~/x";
        QTest::newRow("deeper") << "HOME/x/y z" << false << "~/x/y z";
        QTest::newRow("lookalike sibling") << "HOMEx" << false << "HOMEx";
        QTest::newRow("outside") << "/srv/app" << false << "/srv/app";
        QTest::newRow("cancel") << "" << true << "~/before";
    }
    void folderPicker()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, cancel);
        QFETCH(QString, directory);
        const QString home = store->home();
        ViewsTab tab(*store, desktop);
        tab.show();
        const QUuid id = tab.windows()[0].id;
        // Differs from the default "~/", so the cancel row can tell a folder left alone from one
        // that was reset.
        tab.setDirectory(id, "~/before");
        if (!cancel)
            desktop.chosenFolder = chosen.replace("HOME", home);
        click(windowRows(tab)[0]->findChild<NotchIconButton *>("folder"));
        QCOMPARE(desktop.calls.size(), 1);
        QCOMPARE(desktop.calls[0].action, QString("chooseFolder"));
        // Only the lookalike row has HOME in its expected text; the others pass through unchanged.
        const QString expected = directory.replace("HOME", home);
        QCOMPARE(tab.windows()[0].directory, expected);
        QCOMPARE(windowRows(tab)[0]->findChild<NotchField *>("directory")->text(), expected);
    }

    void openAndDeleteActOnTheirOwnCard()
    {
        Workspace a, b;
        a.name = "A";
        a.windows = {ViewWindow{QUuid::createUuid(), AgentKind::claude, "~/a"}};
        b.name = "B";
        b.layout = ViewLayout::stacked;
        b.windows = {ViewWindow{QUuid::createUuid(), AgentKind::codex, "~/b"},
                     ViewWindow{QUuid::createUuid(), AgentKind::codex, "~/c"}};
        // Set before the tab is built, so the tab has to list what the store already holds without
        // a change to prompt it.
        store->setWorkspaces({a, b});
        ViewsTab tab(*store, desktop);
        tab.resize(560, 400);
        tab.show();
        QTRY_COMPARE(cards(tab).size(), 2);
        // One icon per window, even though both windows run the same agent.
        QCOMPARE(cards(tab)[1]->findChildren<AgentIcon *>().size(), 2);

        click(cards(tab)[1]->findChild<NotchIconButton *>("open"));
        // The id goes out in upper case without braces, followed by the name. Comparing the whole
        // list also shows that a successful open makes no second call.
        QCOMPARE(desktop.calls,
                 QList<DesktopCall>({{"openWorkspace", {b.id.toString(QUuid::WithoutBraces).toUpper(), "B"}}}));

        // A terminal that does not open beeps.
        desktop.succeeds = false;
        click(cards(tab)[0]->findChild<NotchIconButton *>("open"));
        QCOMPARE(desktop.calls.last().action, QString("beep"));

        // Sent directly with the card's own id. The store drops that workspace at once; the file
        // and the cards follow.
        emit cards(tab)[0]->deleteRequested(a.id);
        // The file is searched for the names with their quotes, since a bare A or B could also be
        // a hex digit of an id.
        QCOMPARE(store->workspaces(), QList<Workspace>({b}));
        // Saved on a worker: wait for the list without A, not for a file that is not there yet.
        QTRY_VERIFY(viewsFile().contains("\"B\"") && !viewsFile().contains("\"A\""));
        QTRY_COMPARE(cards(tab).size(), 1);
        QCOMPARE(cards(tab)[0]->workspace().id, b.id);
    }

    void savedListWaitsWhileHidden()
    {
        ViewsTab tab(*store, desktop);
        tab.show();
        tab.hide();
        Workspace w;
        w.name = "Later";
        store->setWorkspaces({w});
        // Lets whatever the store change has queued run while the tab is still hidden.
        QCoreApplication::processEvents();
        QVERIFY(cards(tab).isEmpty() || tab.findChildren<SavedWorkspaceCard *>().isEmpty());
        // Showing the tab is enough to bring in the list set meanwhile; the store does not change
        // again.
        tab.show();
        QTRY_COMPARE(cards(tab).size(), 1);
    }
};

// As the Q_OBJECT class is declared here and not in a header, its moc output is included below.
QTEST_MAIN(ViewsTabTest)
#include "tst_viewstab.moc"
