/*
 * Drives an ActionsTab through its form, its row buttons and its rows' signals, then compares what
 * reached the store, the actions file and the list of desktop calls. The store, the desktop and
 * the click helper come with the fixture base, and the store is set up and torn down around each
 * run, so one test's actions do not leak into the next. A change shows in the store at once, but
 * the rows and the file may follow later. The tests therefore check the store directly and wait
 * for the other two with the QTRY macros.
 */
#include "notch/actions/actionstab.h"
#include "notch/actions/savedactionrow.h"
#include "notch/notchiconbutton.h"
#include "support/viewfixture.h"
#include "theme/elidedlabel.h"
#include "theme/windowedrows.h"

#include <QScrollArea>
#include <QScrollBar>

#include <QtTest>

// The form that saves shell actions and the list that runs them.
class ActionsTabTest : public QObject, public ViewFixture
{
    Q_OBJECT

    static QList<SavedActionRow *> rows(ActionsTab &tab) { return shownChildren<SavedActionRow>(tab); }
    // Asked anew on each poll of QTRY_VERIFY, which is what lets a test wait for a save that comes
    // late.
    QByteArray actionsFile() const { return dataFile("actions.json"); }

private slots:
    // Qt Test calls init and cleanup around each row of a data-driven test too, not just once per
    // function.
    void init() { setUpStore(); }
    void cleanup() { tearDownStore(); }

    void firstStartListsTheTwoDefaults()
    {
        // No actions are set first, so the list shows what a fresh store holds.
        ActionsTab tab(*store, desktop);
        tab.resize(560, 300);
        tab.show();
        QStringList names;
        for (auto *row : rows(tab))
            names << row->findChild<ElidedLabel *>("name")->text();
        QCOMPARE(names, QStringList({"Start dev server", "Run tests"}));
        QCOMPARE(rows(tab)[0]->findChild<ElidedLabel *>("command")->text(), QString(">_ pnpm dev"));
    }

    void addNeedsBothTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("command");
        QTest::newRow("both empty") << "" << "";
        QTest::newRow("no command") << "Build" << "";
        QTest::newRow("no name") << "" << "make build";
    }
    void addNeedsBothTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, command);
        ActionsTab tab(*store, desktop);
        tab.show();
        // A copy of the whole list, which here holds the defaults: comparing it afterwards catches
        // a changed or removed action as well as an added one.
        const QList<SavedAction> before = store->actions();
        tab.setName(name);
        tab.setCommand(command);
        click(tab.findChild<NotchIconButton *>("add"));
        QCOMPARE(store->actions(), before);
        // A refused add leaves both texts in the form, so nothing typed is lost.
        QCOMPARE(tab.name(), name);
        QCOMPARE(tab.command(), command);
    }

    void addAppendsClearsAndKeepsDuplicates()
    {
        // Clears out the defaults, so that the sizes and indexes below count only what this test
        // adds.
        store->setActions({});
        ActionsTab tab(*store, desktop);
        tab.resize(560, 300);
        tab.show();
        // The second pass enters the same texts again, and both must be kept. The name and command
        // hold &, < and quotes to show that they are stored and shown literally, not as markup.
        for (int i = 0; i < 2; ++i) {
            tab.setName("R&D <i>build</i>");
            tab.setCommand("make build && echo 'done'");
            click(tab.findChild<NotchIconButton *>("add"));
            QCOMPARE(tab.name(), QString());
            QCOMPARE(tab.command(), QString());
        }
        QCOMPARE(store->actions().size(), 2);
        // The id is the only thing that tells two equal actions apart, and deletion goes by it.
        QVERIFY(store->actions()[0].id != store->actions()[1].id);
        QCOMPARE(store->actions()[1].name, QString("R&D <i>build</i>"));
        QCOMPARE(store->actions()[1].directory, QString());
        QTRY_VERIFY(actionsFile().contains("make build"));
        QTRY_COMPARE(rows(tab).size(), 2);
        QCOMPARE(rows(tab)[0]->findChild<ElidedLabel *>("name")->text(), QString("R&D <i>build</i>"));
        QCOMPARE(rows(tab)[0]->findChild<ElidedLabel *>("command")->maximumLines(), 1);

        // Deleting one of two equal actions removes only the row used.
        const QUuid second = store->actions()[1].id;
        // Emits the row's signal directly, in place of a choice in its context menu.
        emit rows(tab)[1]->deleteRequested(second);
        QCOMPARE(store->actions().size(), 1);
        QVERIFY(store->actions()[0].id != second);
        QTRY_COMPARE(rows(tab).size(), 1);
    }

    void runOpensATerminalAndBeepsOnFailure()
    {
        // The fields are id, name, command and directory, in that order.
        SavedAction action{QUuid::createUuid(), "Serve", "python3 -m http.server", "~/site"};
        store->setActions({action});
        ActionsTab tab(*store, desktop);
        tab.resize(560, 300);
        tab.show();
        QTRY_COMPARE(rows(tab).size(), 1);
        click(rows(tab)[0]->findChild<NotchIconButton *>("run"));
        // The context menu's "Run" does the same.
        emit rows(tab)[0]->runRequested(action.id);
        // The desktop gets them in another order: command, directory, then the name.
        const DesktopCall run{"openInTerminal", {"python3 -m http.server", "~/site", "Serve"}};
        QCOMPARE(desktop.calls, QList<DesktopCall>({run, run}));

        QVERIFY(tab.error().isEmpty());

        // No terminal: a beep, and the tab says why until a run works.
        desktop.succeeds = false;
        click(rows(tab)[0]->findChild<NotchIconButton *>("run"));
        // The list of calls keeps growing: two good runs, the failed attempt, which is recorded as
        // well, and then the beep.
        QCOMPARE(desktop.calls, QList<DesktopCall>({run, run, run, {"beep", {}}}));
        QVERIFY2(tab.error().startsWith("Could not open a terminal window: no terminal emulator"),
                 qPrintable(tab.error()));
        auto *line = tab.findChild<QWidget *>("actionError");
        QVERIFY(line && line->isVisible());
        QCOMPARE(line->accessibleName(), tab.error());
        desktop.succeeds = true;
        click(rows(tab)[0]->findChild<NotchIconButton *>("run"));
        QVERIFY(tab.error().isEmpty());
        QVERIFY(line->isHidden());
    }

    // Thousands of saved actions: only the rows in sight (and a few beyond)
    // exist; scrolling builds the ones that come into sight; a delete keeps
    // every other row and moves it up.
    void buildsOnlyTheRowsInSight()
    {
        QList<SavedAction> many;
        for (int i = 0; i < 30'000; ++i)
            many.append({QUuid::createUuid(), QString("Action %1").arg(i), QString("make step-%1").arg(i), {}});
        store->setActions(many);
        ActionsTab tab(*store, desktop);
        tab.resize(560, 400);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        QTRY_VERIFY(!rows(tab).isEmpty());
        QVERIFY2(rows(tab).size() < 40, qPrintable(QString::number(rows(tab).size())));
        QCOMPARE(rows(tab).first()->action(), many.first());

        // Holds the widgets themselves, so the checks below can tell a row that was kept and moved
        // from one that was rebuilt with the same content.
        const QList<SavedActionRow *> before = rows(tab);
        const int rowHeight = tab.list()->rowHeight();
        emit before[1]->deleteRequested(many[1].id);
        QCOMPARE(store->actions().size(), 29'999);
        // Row 1 was deleted, so the widget that was third must now be second.
        QTRY_COMPARE(rows(tab)[1], before[2]);
        QCOMPARE(rows(tab).first(), before[0]);
        QCOMPARE(rows(tab)[1]->y(), before[0]->y() + rowHeight);
        QCOMPARE(rows(tab)[1]->action(), many[2]);

        auto *scroll = tab.findChild<QScrollArea *>();
        QVERIFY(scroll);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QTRY_COMPARE(rows(tab).last()->action(), many.last());
        // The rows left behind at the top must be gone again, or the count would grow with
        // scrolling.
        QVERIFY(rows(tab).size() < 40);
    }
};

QTEST_MAIN(ActionsTabTest)
#include "tst_actionstab.moc"
