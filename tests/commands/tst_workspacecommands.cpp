/*
 * Checks saving, opening and deleting workspaces against a store that starts each test with the
 * same two, Pair and then Solo. Saving and removing are judged by the list left in the store,
 * opening by the desktop's calls and the sentence returned. Workspaces are found by id, so names
 * may repeat.
 */
#include "commands/workspacecommands.h"
#include "support/viewfixture.h"

// Saving, opening and deleting terminal workspaces.
class WorkspaceCommandsTest : public QObject, public ViewFixture
{
    Q_OBJECT

    Workspace pair;
    // init sets no ids, so the tests rely on those the two objects were made with. They must
    // differ, or removing one would take the other along.
    Workspace solo;

    QStringList names() const
    {
        QStringList names;
        for (const Workspace &each : store->workspaces())
            names.append(each.name);
        return names;
    }

private slots:
    void init()
    {
        // The store has to be set up before setWorkspaces can fill it below.
        setUpStore();
        pair.name = "Pair";
        pair.layout = ViewLayout::sideBySide;
        pair.windows = {ViewWindow{QUuid::createUuid(), AgentKind::claude, "~/a"},
                        ViewWindow{QUuid::createUuid(), AgentKind::codex, "~/b"}};
        solo.name = "Solo";
        store->setWorkspaces({pair, solo});
    }
    void cleanup() { tearDownStore(); }

    void save_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("saved");
        QTest::newRow("named") << "Review" << true;
        // Blanks count as a name and are stored unchanged; only the empty name is refused.
        QTest::newRow("a name of blanks") << "  " << true;
        // A second Pair is appended and the first stays as it was, since saving does not replace
        // by name.
        QTest::newRow("same name again") << "Pair" << true;
        QTest::newRow("no name") << "" << false;
    }
    void save()
    {
        QFETCH(QString, name);
        QFETCH(bool, saved);
        const QList<ViewWindow> windows{ViewWindow{QUuid::createUuid(), AgentKind::gemini, "~/c"}};
        QCOMPARE(WorkspaceCommands::save(*store, name, ViewLayout::grid, windows), saved);
        QCOMPARE(store->workspaces().size(), saved ? 3 : 2);
        QCOMPARE(store->workspaces().first(), pair);
        if (saved) {
            const Workspace &last = store->workspaces().last();
            QCOMPARE(last.name, name);
            QCOMPARE(last.layout, ViewLayout::grid);
            QCOMPARE(last.windows, windows);
            // With equal names, the id is all that tells the new workspace from the old one.
            QVERIFY(last.id != pair.id);
        }
    }

    void open_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<int>("calls"); // the openWorkspace call, then a beep
        QTest::newRow("opened") << true << true << 1;
        QTest::newRow("no terminal") << true << false << 2;
        // With an unknown id nothing is asked of the desktop: no call, no beep and no sentence.
        QTest::newRow("unknown id") << false << true << 0;
    }
    void open()
    {
        QFETCH(bool, known);
        QFETCH(bool, succeeds);
        QFETCH(int, calls);
        desktop.succeeds = succeeds;
        const QString why = WorkspaceCommands::open(*store, desktop, known ? pair.id : QUuid::createUuid());
        // The id is passed without braces and in upper case. The row's count takes the front of
        // this list: 1 keeps the openWorkspace call, 2 adds the beep.
        const QList<DesktopCall> all{{"openWorkspace", {pair.id.toString(QUuid::WithoutBraces).toUpper(), "Pair"}},
                                     {"beep", {}}};
        QCOMPARE(desktop.calls, all.mid(0, calls));
        // Only a failure has a sentence, naming the workspace.
        QCOMPARE(why.isEmpty(), calls < 2);
        QVERIFY2(why.isEmpty() || why.contains("Pair"), qPrintable(why));
    }

    void remove_data()
    {
        QTest::addColumn<int>("which"); // -1: an id no workspace has
        QTest::addColumn<QStringList>("left");
        QTest::newRow("first") << 0 << QStringList{"Solo"};
        QTest::newRow("last") << 1 << QStringList{"Pair"};
        QTest::newRow("unknown id") << -1 << QStringList{"Pair", "Solo"};
    }
    void remove()
    {
        QFETCH(int, which);
        QFETCH(QStringList, left);
        // The id may be the one of a workspace in the list itself.
        WorkspaceCommands::remove(*store, which < 0 ? QUuid::createUuid() : store->workspaces().at(which).id);
        // Comparing names in order also shows that the remaining workspaces keep their places.
        QCOMPARE(names(), left);
        QVERIFY(desktop.calls.isEmpty());
    }
};

QTEST_MAIN(WorkspaceCommandsTest)
#include "tst_workspacecommands.moc"
