/*
 * Fills a menu with the actions for one agent session. The lambdas hold pointers to the store and
 * the desktop and a copy of the session or just its id, and they run only when an item is chosen.
 * Revealing the folder and opening a terminal beep when the desktop reports failure.
 */
#include "notch/sessionmenu.h"

#include "core/textutil.h"
#include "desktop/desktopactions.h"
#include "store/appstore.h"

#include <QMenu>

namespace SessionMenu {

QString resumeCommand(const QString &sessionId)
{
    // Quoted so that a shell reads the id as a single argument.
    return QStringLiteral("claude --resume ") + TextUtil::shellQuoted(sessionId);
}

void openChat(const AgentSession &session, AppStore &store)
{
    // The session and the page are set before the dashboard is asked to open, so it can come up on
    // the right conversation.
    store.setSelectedChatSession(session.id);
    store.setDashPage(DashPage::chat);
    // The callback may be unset. The selection and the page then still change, but no dashboard is
    // asked to open.
    if (store.onOpenDashboard())
        store.onOpenDashboard()();
}

void populate(QMenu *menu, const AgentSession &session, AppStore &store, DesktopActions &desktop)
{
    // The store and the desktop outlive every menu; the session is a copy.
    AppStore *storePtr = &store;
    DesktopActions *desktopPtr = &desktop;
    // Passing menu as the context object ties each action's connection to the menu's lifetime.
    if (Agents::hasTranscripts(session.agent))
        menu->addAction(QStringLiteral("Open Chat"), menu, [storePtr, session] { openChat(session, *storePtr); });
    menu->addAction(QStringLiteral("Open Folder"), menu, [desktopPtr, session] {
        if (!desktopPtr->reveal(session.cwd))
            desktopPtr->beep();
    });
    menu->addAction(QStringLiteral("Open Terminal Here"), menu, [desktopPtr, session] {
        if (!desktopPtr->openInTerminal(QString(), session.cwd, session.project()))
            desktopPtr->beep();
    });
    // The command resumes a claude session, so the item is left out for other agents.
    if (session.agent == AgentKind::claude) {
        menu->addAction(QStringLiteral("Resume in Terminal"), menu, [desktopPtr, session] {
            if (!desktopPtr->openInTerminal(resumeCommand(session.id), session.cwd, session.project()))
                desktopPtr->beep();
        });
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("Pin Tasks Widget"), menu,
                    [storePtr, id = session.id] { storePtr->pinWidget(WidgetKind::todos, id); });
    menu->addAction(QStringLiteral("Pin Activity Widget"), menu,
                    [storePtr, id = session.id] { storePtr->pinWidget(WidgetKind::activity, id); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Copy Session ID"), menu,
                    [desktopPtr, id = session.id] { desktopPtr->copyText(id); });
}

} // namespace SessionMenu
