/*
 * Fills a QMenu for a made-up session, triggers entries by their text and checks what follows.
 * Most tests pass in a desktop that records calls, so they compare its list of actions and
 * arguments; opening a chat and pinning are checked on the store. Two tests go further: one runs
 * the recorded resume command in a real shell, the other copies through the system clipboard.
 */
#include "desktop/desktopactions.h"
#include "menus/sessionmenu.h"
#include "support/viewfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QProcess>

namespace {

AgentSession sessionOf(AgentKind agent, const QString &id = QStringLiteral("abc"))
{
    AgentSession session;
    session.id = id;
    session.agent = agent;
    // The space shows whether the path is passed on whole. Its last component, north star, is what
    // the tests expect as the final argument of openInTerminal.
    session.cwd = QStringLiteral("/src/north star");
    return session;
}

QStringList itemTexts(QMenu &menu)
{
    QStringList texts;
    for (QAction *action : menu.actions())
        texts.append(action->isSeparator() ? QStringLiteral("--") : action->text());
    return texts;
}

// The text must match exactly. A missing entry gives null and the callers use the result at once,
// so labels here have to follow those of the menu.
QAction *item(QMenu &menu, const QString &text)
{
    for (QAction *action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

class SessionMenuTest : public QObject, public ViewFixture
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every data row, not just once per function. The tests compare the
    // whole call list, so each row has to start with an empty one.
    void init() { setUpStore(); }
    void cleanup() { tearDownStore(); }

    void itemsFollowTheAgent_data()
    {
        QTest::addColumn<AgentKind>("agent");
        QTest::addColumn<QStringList>("items");
        // These entries close the menu for every agent. What comes before differs: only claude can
        // be resumed, and aider has no chat to open either.
        const QStringList tail{"--", "Pin Tasks Widget", "Pin Activity Widget", "--", "Copy Session ID"};
        QTest::newRow("claude") << AgentKind::claude
                                << QStringList{"Open Chat", "Open Folder", "Open Terminal Here", "Resume in Terminal"}
                                       + tail;
        QTest::newRow("codex") << AgentKind::codex
                               << QStringList{"Open Chat", "Open Folder", "Open Terminal Here"} + tail;
        QTest::newRow("aider") << AgentKind::aider << QStringList{"Open Folder", "Open Terminal Here"} + tail;
    }
    void itemsFollowTheAgent()
    {
        QFETCH(AgentKind, agent);
        QFETCH(QStringList, items);
        QMenu menu;
        SessionMenu::populate(&menu, sessionOf(agent), *store, desktop);
        QCOMPARE(itemTexts(menu), items);
    }

    // The command runs through a shell: a fake claude on the PATH shows what
    // arguments the shell passed on.
    void resumeCommandPassesTheIdUnchanged_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("plain") << "abc";
        QTest::newRow("quote") << "a'b";
        // Were the id merely put between single quotes, its own quote would close them and touch
        // pwned would run as a command.
        QTest::newRow("shell text") << "x'; touch pwned; echo '$(id)";
    }
    void resumeCommandPassesTheIdUnchanged()
    {
        QFETCH(QString, id);
        const QString bin = f->env.root() + "/bin";
        QDir().mkpath(bin);
        QFile fake(bin + "/claude");
        QVERIFY(fake.open(QIODevice::WriteOnly));
        // Each argument is printed on a line of its own, so an id split in two or altered by the
        // shell changes the output.
        fake.write("#!/bin/sh\nprintf '%s\\n' \"$@\"\n");
        fake.close();
        fake.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QMenu menu;
        SessionMenu::populate(&menu, sessionOf(AgentKind::claude, id), *store, desktop);
        item(menu, "Resume in Terminal")->trigger();
        QCOMPARE(desktop.calls.size(), 1);
        const DesktopCall call = desktop.calls.first();
        QCOMPARE(call.action, QString("openInTerminal"));
        // Argument 0 is the command line, run below; the folder and its name follow.
        QCOMPARE(call.arguments.mid(1), QStringList({"/src/north star", "north star"}));

        QProcess shell;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The fake's folder comes first so that it wins over an installed claude. The system
        // folders stay on the path so that an injected touch would really work.
        environment.insert("PATH", bin + ":/usr/bin:/bin");
        shell.setProcessEnvironment(environment);
        // A relative pwned would be created in this folder, which is where the last check looks
        // for it.
        shell.setWorkingDirectory(f->env.root());
        shell.start("/bin/sh", {"-c", call.arguments.first()});
        QVERIFY(shell.waitForFinished(10000));
        QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()), "--resume\n" + id + "\n");
        QVERIFY(!QFile::exists(f->env.root() + "/pwned"));
    }

    void folderAndTerminalItems()
    {
        QMenu menu;
        SessionMenu::populate(&menu, sessionOf(AgentKind::codex), *store, desktop);
        item(menu, "Open Folder")->trigger();
        item(menu, "Open Terminal Here")->trigger();
        QCOMPARE(desktop.calls, QList<DesktopCall>({{"reveal", {"/src/north star"}},
                                                    {"openInTerminal", {"", "/src/north star", "north star"}}}));

        // A folder that is gone or a terminal that does not open beeps.
        desktop.calls.clear();
        // The menu is not filled again, so its actions must take the outcome from each trigger.
        // Every failed call is followed by its own beep.
        desktop.succeeds = false;
        item(menu, "Open Folder")->trigger();
        item(menu, "Open Terminal Here")->trigger();
        QCOMPARE(desktop.calls, QList<DesktopCall>({{"reveal", {"/src/north star"}},
                                                    {"beep", {}},
                                                    {"openInTerminal", {"", "/src/north star", "north star"}},
                                                    {"beep", {}}}));
    }

    void openChatSelectsTheSessionAndOpensTheDashboard()
    {
        int opened = 0;
        store->setOnOpenDashboard([&] {
            ++opened;
            // Checked inside the callback because the order matters: the chat page must already be
            // selected when the dashboard is asked to open.
            QCOMPARE(store->dashPage(), DashPage::chat);
        });
        QMenu menu;
        SessionMenu::populate(&menu, sessionOf(AgentKind::codex, "c-1"), *store, desktop);
        item(menu, "Open Chat")->trigger();
        QCOMPARE(opened, 1);
        QCOMPARE(store->selectedChatSession(), std::optional<QString>("c-1"));
    }

    void pinningTwiceKeepsOneWidgetPerKind()
    {
        QMenu menu;
        SessionMenu::populate(&menu, sessionOf(AgentKind::claude, "s-9"), *store, desktop);
        item(menu, "Pin Tasks Widget")->trigger();
        item(menu, "Pin Tasks Widget")->trigger();
        QCOMPARE(store->widgets().size(), 1);
        item(menu, "Pin Activity Widget")->trigger();
        // Another kind for the same session does add a widget, after the first one, while the
        // repeated pin above left the count at 1.
        QCOMPARE(store->widgets().size(), 2);
        QCOMPARE(store->widgets().at(0).kind, WidgetKind::todos);
        QCOMPARE(store->widgets().at(1).kind, WidgetKind::activity);
        QCOMPARE(store->widgets().at(1).sessionId, std::optional<QString>("s-9"));
    }

    // Through the real clipboard: what it held before is gone, only the id is left.
    void copySessionIdLeavesExactlyTheId()
    {
        auto *before = new QMimeData;
        // The old content carries HTML as well, so a copy that replaced just the text would be
        // noticed. The clipboard takes ownership of the object, hence no delete.
        before->setHtml("<b>old</b>");
        before->setText("old");
        QApplication::clipboard()->setMimeData(before);

        QMenu menu;
        SessionMenu::populate(&menu, sessionOf(AgentKind::claude, "0b9e-4f"), *store, DesktopActions::system());
        item(menu, "Copy Session ID")->trigger();
        const QMimeData *now = QApplication::clipboard()->mimeData();
        QVERIFY(now);
        QCOMPARE(now->text(), QString("0b9e-4f"));
        QVERIFY(!now->hasHtml());
    }

    // Actions keep the session they were built for: a store that rebuilt
    // meanwhile does not change what they act on.
    void actionsKeepTheSessionTheyWereOpenedFor()
    {
        QMenu menu;
        AgentSession session = sessionOf(AgentKind::claude, "first");
        SessionMenu::populate(&menu, session, *store, desktop);
        // Actions that referred to this local object instead of keeping its values would now
        // report second and /elsewhere.
        session.id = "second";
        session.cwd = "/elsewhere";
        item(menu, "Copy Session ID")->trigger();
        item(menu, "Open Folder")->trigger();
        QCOMPARE(desktop.calls, QList<DesktopCall>({{"copyText", {"first"}}, {"reveal", {"/src/north star"}}}));
    }
};

// QMenu is a widget and needs a full QApplication, so the guiless main would not do here.
QTEST_MAIN(SessionMenuTest)
#include "tst_sessionmenu.moc"
