#include "commands/sessioncommands.h"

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
    store.setSelectedChatSession(session.id);
    store.setDashPage(DashPage::chat);
    if (store.onOpenDashboard())
        store.onOpenDashboard()();
}

void openFolder(const AgentSession &session, DesktopActions &desktop)
{
    if (!desktop.reveal(session.cwd))
        desktop.beep();
}

void openTerminal(const AgentSession &session, DesktopActions &desktop)
{
    if (!desktop.openInTerminal(QString(), session.cwd, session.project()))
        desktop.beep();
}

void resumeInTerminal(const AgentSession &session, DesktopActions &desktop)
{
    if (!desktop.openInTerminal(resumeCommand(session.id), session.cwd, session.project()))
        desktop.beep();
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
