/*
 * Checks what each session command asks of the desktop or the store. The desktop commands are
 * looked up by name and run from one table, which pairs a session id and the desktop's success
 * with the expected calls; a failing command must also beep and return its reason. The store
 * commands are tested apart, against the dashboard page, the selected chat and the pinned widgets,
 * and must leave the desktop alone.
 */
#include "commands/sessioncommands.h"
#include "core/textutil.h"
#include "support/viewfixture.h"

#include <functional>

namespace {

// A command's answer: why it failed, for the commands that tell.
using Command = std::function<QString(const AgentSession &, DesktopActions &)>;

// The keys are the names used in the command column. Lambdas adapt the commands whose form
// differs: openFolder also takes the home folder, and copyId has no answer, so an empty one is
// returned for it. A name missing here would give an empty function, and calling that throws.
const QMap<QString, Command> &commands()
{
    static const QMap<QString, Command> all{
        {"openFolder", [](const AgentSession &s, DesktopActions &d) { return SessionCommands::openFolder(s, d, "/home/u"); }},
        {"openTerminal", SessionCommands::openTerminal},
        {"resumeInTerminal", SessionCommands::resumeInTerminal},
        {"copyId", [](const AgentSession &s, DesktopActions &d) {
             SessionCommands::copyId(s, d);
             return QString();
         }}};
    return all;
}

// The folder has a space in its name, so the rows show that the path reaches the desktop whole and
// unquoted.
AgentSession session(const QString &id)
{
    AgentSession session;
    session.id = id;
    session.agent = AgentKind::claude;
    session.cwd = QStringLiteral("/src/north star");
    return session;
}

} // namespace

// What each session command asks of the desktop, when it answers yes and no.
class SessionCommandsTest : public QObject, public ViewFixture
{
    Q_OBJECT

private slots:
    void init() { setUpStore(); }
    void cleanup() { tearDownStore(); }

    void desktopCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QList<DesktopCall>>("calls");
        const DesktopCall beep{"beep", {}};
        const DesktopCall reveal{"reveal", {"/src/north star"}};
        // The arguments are the command, the folder and a title made from the folder's last part.
        // An empty command opens a plain terminal.
        const DesktopCall terminal{"openInTerminal", {"", "/src/north star", "north star"}};
        const DesktopCall resume{"openInTerminal", {"claude --resume 'abc'", "/src/north star", "north star"}};
        QTest::newRow("folder") << "openFolder" << "abc" << true << QList<DesktopCall>{reveal};
        QTest::newRow("folder gone") << "openFolder" << "abc" << false << QList<DesktopCall>{reveal, beep};
        QTest::newRow("terminal") << "openTerminal" << "abc" << true << QList<DesktopCall>{terminal};
        QTest::newRow("no terminal") << "openTerminal" << "abc" << false << QList<DesktopCall>{terminal, beep};
        QTest::newRow("resume") << "resumeInTerminal" << "abc" << true << QList<DesktopCall>{resume};
        QTest::newRow("resume, no terminal") << "resumeInTerminal" << "abc" << false
                                             << QList<DesktopCall>{resume, beep};
        // Inside single quotes a shell takes everything literally except an apostrophe. The id's
        // apostrophe therefore becomes '\'': close the quote, add an escaped apostrophe, open it
        // again. The rest of the id, semicolon included, stays one argument.
        QTest::newRow("resume quotes the id")
            << "resumeInTerminal" << "a'b; rm -rf ~" << true
            << QList<DesktopCall>{{"openInTerminal", {"claude --resume 'a'\\''b; rm -rf ~'", "/src/north star", "north star"}}};
        QTest::newRow("copy id") << "copyId" << "0b9e-4f" << true << QList<DesktopCall>{{"copyText", {"0b9e-4f"}}};
    }
    void desktopCommands()
    {
        QFETCH(QString, command);
        QFETCH(QString, id);
        QFETCH(bool, succeeds);
        QFETCH(QList<DesktopCall>, calls);
        desktop.succeeds = succeeds;
        const QString why = commands().value(command)(session(id), desktop);
        QCOMPARE(desktop.calls, calls);
        // A failure says why, in the same words on every surface.
        if (succeeds)
            QCOMPARE(why, QString());
        else if (command == "openFolder")
            QCOMPARE(why, "Could not open the folder " + TextUtil::embedded("/src/north star") + ": it no longer exists.");
        else
            QVERIFY2(why.startsWith("Could not open a terminal window: no terminal emulator was found."), qPrintable(why));
    }

    void storeCommands()
    {
        int opened = 0;
        store->setOnOpenDashboard([&] {
            ++opened;
            // This runs while openChat is still working, so the chat page must be chosen before
            // the dashboard is opened.
            QCOMPARE(store->dashPage(), DashPage::chat);
        });
        SessionCommands::openChat(session("c-1"), *store);
        QCOMPARE(opened, 1);
        QCOMPARE(store->selectedChatSession(), std::optional<QString>("c-1"));

        // Pinning the same session and kind twice must leave one widget, not two.
        SessionCommands::pinWidget(session("s-9"), WidgetKind::activity, *store);
        SessionCommands::pinWidget(session("s-9"), WidgetKind::activity, *store);
        QCOMPARE(store->widgets().size(), 1);
        QCOMPARE(store->widgets().first().kind, WidgetKind::activity);
        QCOMPARE(store->widgets().first().sessionId, std::optional<QString>("s-9"));
        QVERIFY(desktop.calls.isEmpty());
    }
};

QTEST_MAIN(SessionCommandsTest)
#include "tst_sessioncommands.moc"
