// Every failure to open a terminal, a folder or a link is told where it was
// asked, on the notch and on the dashboard: the same red line (a notification
// to screen readers) with the sentence of why, told again when the same
// failure comes twice. The desktop is a recording fake that fails. (What a
// screen reader receives from the line is read on the real bus by the chat's
// black-box test.)

#include "sessionsfixture.h"
#include "support/serversfixture.h"

#include "dashboard/actions/actionspage.h"
#include "dashboard/board/boardcard.h"
#include "dashboard/board/boardcolumn.h"
#include "dashboard/board/boardpage.h"
#include "dashboard/chat/chatmessagelist.h"
#include "dashboard/chat/chatpage.h"
#include "dashboard/chat/chattext.h"
#include "commands/workspacecommands.h"
#include "dashboard/overview/topprojectscard.h"
#include "dashboard/routes/routeagentcard.h"
#include "dashboard/routes/routespage.h"
#include "dashboard/servers/servercard.h"
#include "dashboard/servers/serverspage.h"
#include "dashboard/settings/notificationscard.h"
#include "dashboard/views/viewspage.h"
#include "notch/actions/actionstab.h"
#include "notch/routes/routecard.h"
#include "notch/routes/routestab.h"
#include "notch/servers/serverrow.h"
#include "notch/servers/serverstab.h"
#include "notch/sessions/permissioncard.h"
#include "notch/sessions/sessioncard.h"
#include "notch/views/savedworkspacecard.h"
#include "notch/views/viewstab.h"
#include "core/textutil.h"
#include "theme/errorline.h"
#include "theme/styledbutton.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Triggers the item of that text in the context menu open now.
bool chooseMenuItem(const QString &text)
{
    // An open menu is a window of its own and not a child of the card that opened it, so the
    // search goes through the application's top-level widgets. Hidden menus are passed over, since
    // one left from an earlier act may still exist.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *menu = qobject_cast<QMenu *>(top);
        if (!menu || !menu->isVisible())
            continue;
        for (QAction *action : menu->actions()) {
            if (action->text() == text) {
                // Closed by hand, because trigger() runs the action without the menu noticing, and
                // a menu left visible would be found by the next call.
                menu->close();
                action->trigger();
                return true;
            }
        }
    }
    // No visible menu has an item with exactly this text. Callers wrap the call in QVERIFY, so a
    // renamed item fails there.
    return false;
}

// Delivers a right click at the widget's centre without a real pointer. sendEvent returns once the
// handler has run, and chooseMenuItem looks for the menu straight afterwards, so the widget has to
// open its menu without blocking.
void openMenuOn(QWidget *widget)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, widget->rect().center(), widget->mapToGlobal(widget->rect().center()));
    QApplication::sendEvent(widget, &event);
}

// Asks for the page ("server folder": the folder) of the server of the first
// row or card a servers view shows.
template <typename Shown>
void askServer(const QList<Shown *> &shown, const QString &act)
{
    // Stops before first() is called on an empty list. QVERIFY returns from this function alone;
    // the failure is recorded and the caller carries on.
    QVERIFY(!shown.isEmpty());
    Shown *first = shown.first();
    // "server folder" is the one act singled out. Any other, such as the notch's "link", asks for
    // the page. Emitting the row's own signal tests how the surrounding view answers it, without a
    // mouse click.
    if (act == "server folder")
        emit first->revealRequested(first->server());
    else
        emit first->openRequested(first->server());
}

// One place where the user asks the desktop for something: the view, the act
// (done once per call) and the line that tells what failed.
struct Place
{
    // Owns the widget. The two functions below hold bare pointers into it, so they may be called
    // only while this Place keeps the view.
    std::unique_ptr<QWidget> view;
    // Called three times in a row by the test, so it has to find its buttons, rows or menu items
    // afresh on each call. A QVERIFY failing inside it ends the function but not the test, which
    // then goes on to its own checks.
    std::function<void()> act;
    // A function and not a pointer, so that the line is looked up when the test asks for it, after
    // the view has been shown.
    std::function<ErrorLine *()> line;
};

} // namespace

// One sessions store, one servers store and one fake desktop serve all data rows. initTestCase
// fills them, place() builds a fresh view on them for the row's act and surface, and the test then
// makes that act fail twice and succeed once. What a row changes in the shared objects is still
// there for the next, so the test sets the desktop's state anew each time.
class TestFailureLines : public QObject
{
    Q_OBJECT

    SessionsFixture m_sessions;
    // Null until initTestCase makes it, after the sessions store is ready; place() dereferences it
    // for the server acts.
    std::unique_ptr<ServersFixture> m_servers;

    // Dereferences the lookup unchecked. That holds because initTestCase verifies that "s1"
    // exists, and Qt Test runs no test function after a failed initTestCase.
    AgentSession claudeSession() const
    {
        AgentSession session = *m_sessions.store->session(QStringLiteral("s1"));
        return session;
    }

    // Picks the view by act and surface together, since the same act can live in different views.
    // For example, "link" on the dashboard is a link in a chat message and takes the first branch,
    // while "link" on the notch falls through to the servers tab. A pair that no branch knows
    // gives a Place with a null view, which the test checks first.
    Place place(const QString &act, const QString &surface)
    {
        RecordingDesktopActions &desktop = m_sessions.desktop;
        AppStore &store = *m_sessions.store;
        Place made;
        if (surface == "dashboard" && (act == "resume" || act == "folder" || act == "link")) {
            auto *page = new ChatPage(store, desktop);
            made.view.reset(page);
            // The page shows the session selected in the store; its messages arrive later, so the
            // test waits for them before it acts on a link.
            store.setSelectedChatSession(QStringLiteral("s1"));
            made.line = [page] { return page->failureLine(); };
            if (act == "resume")
                made.act = [page] { page->resumeButton()->click(); };
            else if (act == "folder")
                made.act = [page] { page->folderButton()->click(); };
            else
                made.act = [page] {
                    // Takes the first link of the first message that has one. The return matters:
                    // without it the loop would run on and end in QFAIL.
                    for (ChatText *text : page->messageList()->findChildren<ChatText *>())
                        if (!text->links().isEmpty())
                            return text->activateLink(0);
                    QFAIL("no message shows a link");
                };
        } else if (surface == "notch" && (act == "resume" || act == "folder" || act == "terminal")) {
            auto *card = new SessionCard(claudeSession(), store.now(), store, desktop);
            made.view.reset(card);
            made.line = [card] { return card->failureLine(); };
            if (act == "terminal")
                made.act = [card] { card->terminalButton()->click(); };
            else
                made.act = [card, act] {
                    // These two acts exist on the card as context menu items, so the menu is
                    // opened again for each call.
                    openMenuOn(card);
                    QVERIFY(chooseMenuItem(act == "resume" ? "Resume in Terminal" : "Open Folder"));
                };
        } else if (surface == "dashboard" && act == "terminal") {
            auto *page = new BoardPage(store, desktop);
            made.view.reset(page);
            made.line = [page] { return page->findChild<ErrorLine *>(); };
            made.act = [page] {
                QList<BoardCard *> cards;
                // Gathers the cards of the three columns, so the act does not depend on which
                // state the session is sorted into.
                for (BoardColumn *column : {page->working(), page->needsYou(), page->done()})
                    cards += column->cards();
                QVERIFY(!cards.isEmpty());
                // The card gives its terminal control as a rectangle, not as a button, so the
                // click is aimed at the rectangle's centre.
                cards.first()->clickAt(cards.first()->terminalRect().center());
            };
        } else if (surface == "notch" && (act == "link" || act == "server page" || act == "server folder")) {
            // The notch's link: a server's page in the browser.
            auto *tab = new ServersTab(*m_servers->store, desktop);
            made.view.reset(tab);
            made.line = [tab] { return tab->findChild<ErrorLine *>(); };
            made.act = [tab, act] {
                // Flushed before rows() is read, because askServer fails on an empty list.
                tab->flush();
                askServer(tab->rows(), act);
            };
        } else if (surface == "dashboard" && (act == "server page" || act == "server folder")) {
            auto *page = new ServersPage(*m_servers->store, desktop);
            made.view.reset(page);
            made.line = [page] { return page->findChild<ErrorLine *>(); };
            made.act = [page, act] {
                page->flush();
                askServer(page->cards(), act);
            };
        } else if (act == "route place") {
            // value(0) gives a default object where an index is missing, so an empty list would
            // lead to an empty path and not to a crash. With the scan set up in initTestCase this
            // is the settings.json path.
            const QString place = store.routes().value(0).items.value(0).path;
            if (surface == "notch") {
                auto *tab = new RoutesTab(store, desktop);
                made.view.reset(tab);
                made.line = [tab] { return tab->failureLine(); };
                made.act = [tab, place] {
                    tab->refresher()->flush();
                    QVERIFY(!tab->cards().isEmpty());
                    // Emitted for the card, so what is tested is the tab's answer to a clicked
                    // place, not the card's hit testing.
                    emit tab->cards().first()->placeClicked(place);
                };
            } else {
                auto *page = new RoutesPage(store, desktop);
                made.view.reset(page);
                made.line = [page] { return page->failureLine(); };
                made.act = [page, place] {
                    page->flush();
                    QVERIFY(!page->cards().isEmpty());
                    emit page->cards().first()->placeClicked(place);
                };
            }
        } else if (act == "workspace") {
            // Both surfaces end in a ViewsTab: on the notch it is the view itself, on the
            // dashboard it sits inside the page as its composer. The view owns the outer widget in
            // either case, and the functions below work on the tab.
            ViewsTab *tab = nullptr;
            if (surface == "notch") {
                tab = new ViewsTab(store, desktop);
                made.view.reset(tab);
            } else {
                auto *page = new ViewsPage(store, desktop);
                made.view.reset(page);
                tab = page->composer();
            }
            made.line = [tab] { return tab->failureLine(); };
            made.act = [tab] {
                const QList<SavedWorkspaceCard *> cards = tab->findChildren<SavedWorkspaceCard *>();
                QVERIFY(!cards.isEmpty());
                // Found by object name, so the button must keep the name "open" whatever its label
                // says.
                auto *open = cards.first()->findChild<QAbstractButton *>(QStringLiteral("open"));
                QVERIFY(open);
                open->click();
            };
        } else if (surface == "notch" && act == "prompt terminal") {
            // The request is built here and handed straight to the card; it is not sent through
            // the store. Its session id is that of the session made in initTestCase.
            PermissionRequest request;
            request.sessionId = QStringLiteral("s1");
            request.toolName = QStringLiteral("Bash");
            request.identifyingText = QStringLiteral("ls");
            request.receivedAt = store.now();
            auto *card = new PermissionCard(request, store, desktop);
            made.view.reset(card);
            made.line = [card] { return card->failureLine(); };
            made.act = [card] { card->terminalButton()->click(); };
        } else if (surface == "dashboard" && act == "project folder") {
            auto *card = new TopProjectsCard(store, desktop);
            made.view.reset(card);
            ProjectRow row;
            // The row is given to the card directly, so the test does not depend on how the store
            // ranks projects. The path is the same folder that the session and the saved view
            // name.
            row.name = QStringLiteral("gone");
            row.path = m_sessions.env.home() + "/gone";
            row.sessions = 1;
            card->setRows({row}, false);
            made.line = [card] { return card->failureLine(); };
            made.act = [card] {
                QVERIFY(!card->rowWidgets().isEmpty());
                openMenuOn(card->rowWidgets().first());
                QVERIFY(chooseMenuItem("Open Folder"));
            };
        } else if (surface == "dashboard" && act == "data folder") {
            auto *card = new NotificationsCard(store, desktop);
            made.view.reset(card);
            made.line = [card] { return card->revealFailure(); };
            made.act = [card] { card->revealButton()->click(); };
        } else if (act == "run") {
            // first() needs a list that is not empty. initTestCase adds no action, so the store
            // has to come with at least one.
            const QUuid action = store.actions().first().id;
            if (surface == "notch") {
                auto *tab = new ActionsTab(store, desktop);
                made.view.reset(tab);
                made.act = [tab, action] { tab->run(action); };
            } else {
                auto *page = new ActionsPage(store, desktop);
                made.view.reset(page);
                made.act = [page, action] { page->run(action); };
            }
            // The bare pointer is captured because the unique_ptr moves out with the returned
            // Place, while the widget it points to stays where it is.
            QWidget *view = made.view.get();
            made.line = [view] { return view->findChild<ErrorLine *>(); };
        }
        return made;
    }

private slots:
    // Runs once before the data rows. The order matters: the store is replaced first, and the
    // workspace, the session and the refresh that follow go to the new one.
    void initTestCase()
    {
        // A store whose route scan finds one place of Claude's, never made.
        AppStoreEnvironment environment = m_sessions.environment();
        const QString settings = m_sessions.env.home() + "/.claude/settings.json";
        environment.scanRoutes = [settings] {
            return QList<AgentRoutes>{{AgentKind::claude, 0, {{"Config", "gearshape", settings}}}};
        };
        // Assigning destroys the store the fixture had, so no view or reference may have been
        // taken from it before this point. place() reads the pointer anew on each call.
        m_sessions.store = std::make_unique<AppStore>(environment);
        QSignalSpy routes(m_sessions.store.get(), &AppStore::routesChanged);
        m_sessions.store->refreshRoutes();
        // The scan's result may come after refreshRoutes() has returned, so it is polled for.
        // place() reads the first route without waiting.
        QTRY_VERIFY_WITH_TIMEOUT(!m_sessions.store->routes().isEmpty(), 30000);
        // Gives the "workspace" rows a saved card to open. Without it findChildren finds none and
        // the act fails before it reaches the desktop.
        QVERIFY(WorkspaceCommands::save(*m_sessions.store, "Pair", ViewLayout::sideBySide,
                                        {ViewWindow{QUuid::createUuid(), AgentKind::claude, "~/gone"}}));

        const QString folder = m_sessions.env.home() + "/gone"; // never made
        m_sessions.addClaude("s1", folder, 10, "Tidy up", 0);
        // An assistant message with a Markdown link, the one the dashboard's "link" row activates.
        // It has to be in place before refresh() below.
        m_sessions.appendLine(".claude/projects/-" + QString(folder).replace('/', '-') + "/s1.jsonl",
                              "{\"type\":\"assistant\",\"sessionId\":\"s1\",\"timestamp\":\"2026-01-01T00:00:00Z\","
                              "\"message\":{\"id\":\"m1\",\"content\":[{\"type\":\"text\","
                              "\"text\":\"See [the notes](https://notes.example/a).\"}]}}");
        m_sessions.refresh();
        QVERIFY(m_sessions.store->session(QStringLiteral("s1")));
        m_servers = std::make_unique<ServersFixture>();
        m_servers->running->append(ServersFixture::server(4242, 5173, m_servers->home() + "/site"));
        m_servers->store->refreshProcesses();
        // Exactly one server, so the first row or card that askServer takes is this one.
        QTRY_COMPARE_WITH_TIMEOUT(m_servers->store->servers().size(), 1, 30000);
    }

    void cleanupTestCase()
    {
        m_servers.reset();
    }

    void failureIsShownAndToldEveryTime_data()
    {
        QTest::addColumn<QString>("act");
        QTest::addColumn<QString>("surface");
        // The start of the expected message, compared with startsWith. Where the rest depends on
        // the folder, link or name, the row gives just the fixed opening words.
        QTest::addColumn<QString>("sentence");
        const QString noTerminal = "Could not open a terminal window: no terminal emulator was found.";
        // Eight acts on two surfaces make sixteen rows; the four below bring the total to twenty.
        for (const char *surface : {"notch", "dashboard"}) {
            QTest::addRow("Resume in Terminal, %s", surface) << "resume" << surface << noTerminal;
            QTest::addRow("Open Folder, %s", surface) << "folder" << surface << "Could not open the folder";
            QTest::addRow("Open Terminal here, %s", surface) << "terminal" << surface << noTerminal;
            QTest::addRow("a link, %s", surface) << "link" << surface << "Could not open";
            QTest::addRow("Run twice, %s", surface) << "run" << surface << noTerminal;
            QTest::addRow("a route's place, %s", surface) << "route place" << surface << "Could not show";
            QTest::addRow("a saved view's Open, %s", surface)
                << "workspace" << surface << "Could not open the terminal windows of";
            QTest::addRow("a server's Folder, %s", surface) << "server folder" << surface << "Could not open the folder";
        }
        // The places only one side has.
        QTest::addRow("a server's Open, dashboard") << "server page" << "dashboard" << "Could not open";
        QTest::addRow("a prompt's Open Terminal, notch")
            << "prompt terminal" << "notch" << "Could not bring a terminal window forward";
        QTest::addRow("a top project's Open Folder, dashboard")
            << "project folder" << "dashboard" << "Could not open the folder";
        QTest::addRow("Reveal data folder, dashboard") << "data folder" << "dashboard" << "Could not open the folder";
    }

    // Takes one place through its whole course: no line at first, a line told once on the first
    // failure, told again with the same sentence on the second, and gone after a success. Nothing
    // waits between an act and its checks, so a view has to show its failure before the act
    // returns.
    void failureIsShownAndToldEveryTime()
    {
        QFETCH(QString, act);
        QFETCH(QString, surface);
        QFETCH(QString, sentence);
        RecordingDesktopActions &desktop = m_sessions.desktop;
        // Set for each row, because a row that stops at a failed check may leave the shared
        // desktop succeeding. Clearing the calls keeps a beep of an earlier row from passing for
        // one of this row.
        desktop.succeeds = false;
        desktop.terminalProblem = TerminalOpening::Problem::noTerminal;
        desktop.calls.clear();

        Place at = place(act, surface);
        QVERIFY(at.view);
        at.view->resize(1000, 700);
        at.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(at.view.get()));
        // The chat page fills in its messages later, so acting at once could find no link. On the
        // notch "link" is a server row without a ChatText, and there the condition is true from
        // the start.
        if (act == "link") // the message with the link is made after the transcript's read
            QTRY_VERIFY_WITH_TIMEOUT(!at.view->findChildren<ChatText *>().isEmpty() || surface == "notch", 30000);
        // Looked up once and used for all three acts, so the view must create its line up front,
        // hidden, and reuse that same object.
        ErrorLine *line = at.line();
        QVERIFY(line);
        QVERIFY(!line->isVisible());
        QCOMPARE(QAccessible::queryAccessibleInterface(line)->role(), QAccessible::Notification);

        // Connected before the first act, or the signal sent as the line appears would be missed
        // and the count below would be 0.
        QSignalSpy told(line, &ErrorLine::told);
        at.act();
        QVERIFY2(line->isVisible(), "the failure shows no line");
        QVERIFY2(line->error().startsWith(sentence), qPrintable(line->error()));
        // The accessible name is the shown sentence as withoutIsolates returns it, so comparing
        // with the raw error() would fail for text which that function changes.
        QCOMPARE(QAccessible::queryAccessibleInterface(line)->text(QAccessible::Name), TextUtil::withoutIsolates(line->error()));
        QCOMPARE(told.size(), 1); // appearing, the line tells itself (a notification showing)
        QVERIFY(std::any_of(desktop.calls.cbegin(), desktop.calls.cend(), [](const DesktopCall &c) { return c.action == "beep"; }));

        // The same failure again: the same sentence, told once more.
        const QString first = line->error();
        // The text does not change this time, so a line that spoke only on a change of text would
        // stay at one signal. The count must reach 2, and the signal must carry the sentence
        // again.
        at.act();
        QCOMPARE(line->error(), first);
        QCOMPARE(told.size(), 2);
        QCOMPARE(told.last().first().toString(), first);

        // Once the desktop does it, the line goes.
        desktop.succeeds = true;
        // The third act takes the same path with the desktop succeeding. The view has to clear the
        // old failure itself, as nothing else here hides the line.
        at.act();
        QVERIFY2(!line->isVisible(), qPrintable(line->error()));
        desktop.succeeds = false;
    }
};

// Creates the application before the test object, which the fixture held as a plain member and the
// widgets rely on.
QTEST_MAIN(TestFailureLines)
#include "tst_failurelines.moc"
