/*
 * Checks how adding, running and removing a saved action change the store, what they ask of the
 * desktop and what text they return. Every table row starts from a store holding the same two
 * actions, serve and then list, because Qt Test calls init and cleanup around each row. The ids of
 * both are created once with the test object, so those the data methods put in their rows match
 * those init stores.
 */
#include "commands/actioncommands.h"
#include "support/viewfixture.h"
#include "core/textutil.h"

// Adding, running and removing saved actions, as both surfaces do.
class ActionCommandsTest : public QObject, public ViewFixture
{
    Q_OBJECT

    const SavedAction serve{QUuid::createUuid(), "Serve", "python3 -m http.server", "~/site"};
    // The empty folder is deliberate: the "no folder" row of run expects it to reach the desktop
    // as an empty string, with no default put in its place.
    const SavedAction list{QUuid::createUuid(), "List", "ls -la", ""};

private slots:
    void init()
    {
        // Must come first, since the next line already uses store.
        setUpStore();
        store->setActions({serve, list});
    }
    void cleanup() { tearDownStore(); }

    void add_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<bool>("added");
        QTest::newRow("both") << "Build" << "make build" << "~/app" << true;
        QTest::newRow("no folder") << "Build" << "make build" << "" << true;
        // Only an empty name or command is refused. A single space passes, and add() expects it
        // back untrimmed.
        QTest::newRow("blanks count as text") << " " << " " << "" << true;
        QTest::newRow("no name") << "" << "make build" << "~/app" << false;
        QTest::newRow("no command") << "Build" << "" << "~/app" << false;
    }
    void add()
    {
        QFETCH(QString, name);
        QFETCH(QString, command);
        QFETCH(QString, directory);
        QFETCH(bool, added);
        QCOMPARE(ActionCommands::add(*store, name, command, directory), added);
        // Two actions come from init, so an accepted one makes three and a refused one leaves two.
        QCOMPARE(store->actions().size(), added ? 3 : 2);
        // Together with the look at the last entry below, this pins that a new action goes to the
        // end.
        QCOMPARE(store->actions().first(), serve);
        if (added) {
            const SavedAction &last = store->actions().last();
            QCOMPARE(QStringList({last.name, last.command, last.directory}), QStringList({name, command, directory}));
            QVERIFY(last.id != serve.id && last.id != list.id);
        }
    }

    void run_data()
    {
        QTest::addColumn<QUuid>("action");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<TerminalOpening::Problem>("problem");
        QTest::addColumn<QList<DesktopCall>>("calls");
        QTest::addColumn<QString>("says");
        const DesktopCall opened{"openInTerminal", {"python3 -m http.server", "~/site", "Serve"}};
        // On failure the beep follows the attempt to open, so the rows list opened first and beep
        // second.
        const DesktopCall beep{"beep", {}};
        const QString lead = "Could not open a terminal window: ";
        QTest::newRow("opened") << serve.id << true << TerminalOpening::Problem::none << QList<DesktopCall>{opened}
                                << "";
        QTest::newRow("no folder") << list.id << true << TerminalOpening::Problem::none
                                   << QList<DesktopCall>{{"openInTerminal", {"ls -la", "", "List"}}} << "";
        QTest::newRow("no terminal")
            << serve.id << false << TerminalOpening::Problem::noTerminal << QList<DesktopCall>{opened, beep}
            << lead + "no terminal emulator was found. Install one (such as xterm) or name yours in $TERMINAL.";
        QTest::newRow("no script")
            << serve.id << false << TerminalOpening::Problem::noScript << QList<DesktopCall>{opened, beep}
            << lead + "its start-up script could not be written to the private runtime folder.";
        QTest::newRow("not started") << serve.id << false << TerminalOpening::Problem::notStarted
                                     << QList<DesktopCall>{opened, beep} << lead + TextUtil::isolated("/usr/bin/xterm") + " did not start.";
        // The desktop is set to fail here, so any attempt to open would leave a call and a
        // message. Expecting neither shows that an unknown id stops run before it reaches the
        // desktop.
        QTest::newRow("unknown id") << QUuid::createUuid() << false << TerminalOpening::Problem::noTerminal
                                    << QList<DesktopCall>{} << "";
    }
    void run()
    {
        QFETCH(QUuid, action);
        QFETCH(bool, succeeds);
        QFETCH(TerminalOpening::Problem, problem);
        QFETCH(QList<DesktopCall>, calls);
        QFETCH(QString, says);
        desktop.succeeds = succeeds;
        desktop.terminalProblem = problem;
        // An empty text stands for success and for an unknown id alike; the recorded calls tell
        // the two apart.
        QCOMPARE(ActionCommands::run(*store, desktop, action), says);
        QCOMPARE(desktop.calls, calls);
    }

    void remove_data()
    {
        QTest::addColumn<QUuid>("action");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("first") << serve.id << QStringList{"List"};
        QTest::newRow("last") << list.id << QStringList{"Serve"};
        QTest::newRow("unknown id") << QUuid::createUuid() << QStringList{"Serve", "List"};
    }
    void remove()
    {
        QFETCH(QUuid, action);
        QFETCH(QStringList, left);
        // The id may be the one of an action in the list itself.
        ActionCommands::remove(*store, action == serve.id ? store->actions().first().id : action);
        QStringList names;
        for (const SavedAction &each : store->actions())
            names.append(each.name);
        // Comparing the lists in order also checks that an unknown id leaves both actions in their
        // places.
        QCOMPARE(names, left);
    }
};

QTEST_MAIN(ActionCommandsTest)
#include "tst_actioncommands.moc"
