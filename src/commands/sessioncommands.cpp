/*
 * Turns an agent session value into calls on the store or the desktop. Opening a chat and pinning
 * a widget change the store; the folder, terminal and clipboard commands go to the desktop and
 * leave the store alone.
 */
#include "commands/sessioncommands.h"

#include "commands/desktopcommands.h"
#include "core/textutil.h"
#include "desktop/desktopactions.h"
#include "store/appstore.h"

namespace SessionCommands {

QString resumeCommand(const QString &sessionId)
{
    return QStringLiteral("claude --resume ") + TextUtil::shellQuoted(sessionId);
}

void openChat(const AgentSession &session, AppStore &store)
{
    // The session and page are set before the dashboard is asked to open, so it finds this chat
    // already chosen.
    store.setSelectedChatSession(session.id);
    store.setDashPage(DashPage::chat);
    // With no opener set, the selection and page still change; the second pair of parentheses runs
    // the callback.
    if (store.onOpenDashboard())
        store.onOpenDashboard()();
}

QString openFolder(const AgentSession &session, DesktopActions &desktop, const QString &home)
{
    return DesktopCommands::showFolder(desktop, session.cwd, home);
}

QString openTerminal(const AgentSession &session, DesktopActions &desktop)
{
    return DesktopCommands::openTerminal(desktop, QString(), session.cwd, session.project());
}

QString resumeInTerminal(const AgentSession &session, DesktopActions &desktop)
{
    return DesktopCommands::openTerminal(desktop, resumeCommand(session.id), session.cwd, session.project());
}

void pinWidget(const AgentSession &session, WidgetKind kind, AppStore &store)
{
    store.pinWidget(kind, session.id);
}

void copyId(const AgentSession &session, DesktopActions &desktop)
{
    desktop.copyText(session.id);
}

} // namespace SessionCommands
