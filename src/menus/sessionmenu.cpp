/*
 * Fills a caller's menu with items that each hold their own copy of the session and hand it to a
 * session command when triggered. Which items appear is settled once, here, from the session's
 * agent. The folder, terminal and resume items pass their command's text on to the caller, while
 * the others report nothing.
 */
#include "menus/sessionmenu.h"

#include "commands/sessioncommands.h"
#include "store/appstore.h"

#include <QMenu>

namespace SessionMenu {

void populate(QMenu *menu, const AgentSession &session, AppStore &store, DesktopActions &desktop, Tell tell)
{
    // An empty tell, the default argument, is skipped because calling an empty std::function
    // throws.
    const auto told = [tell](const QString &why) {
        if (tell)
            tell(why);
    };
    using namespace SessionCommands;
    // The store and the desktop outlive every menu; the session is a copy.
    AppStore *storePtr = &store;
    DesktopActions *desktopPtr = &desktop;
    if (Agents::hasTranscripts(session.agent))
        menu->addAction(QStringLiteral("Open Chat"), menu, [storePtr, session] { openChat(session, *storePtr); });
    // The menu is the parent as well as the context object of its items, so deleting it takes the
    // actions and their connections along.
    menu->addAction(QStringLiteral("Open Folder"), menu, [storePtr, desktopPtr, session, told] { told(openFolder(session, *desktopPtr, storePtr->home())); });
    menu->addAction(QStringLiteral("Open Terminal Here"), menu,
                    [desktopPtr, session, told] { told(openTerminal(session, *desktopPtr)); });
    // Other agents get no such item; the separator below follows either way.
    if (session.agent == AgentKind::claude) {
        menu->addAction(QStringLiteral("Resume in Terminal"), menu,
                        [desktopPtr, session, told] { told(resumeInTerminal(session, *desktopPtr)); });
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("Pin Tasks Widget"), menu,
                    [storePtr, session] { pinWidget(session, WidgetKind::todos, *storePtr); });
    menu->addAction(QStringLiteral("Pin Activity Widget"), menu,
                    [storePtr, session] { pinWidget(session, WidgetKind::activity, *storePtr); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Copy Session ID"), menu, [desktopPtr, session] { copyId(session, *desktopPtr); });
}

} // namespace SessionMenu
