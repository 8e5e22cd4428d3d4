#include "commands/sessioncommands.h"

#include "commands/desktopfailures.h"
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

QString openFolder(const AgentSession &session, DesktopActions &desktop, const QString &home)
{
    if (desktop.reveal(session.cwd))
        return {};
    desktop.beep();
    return DesktopFailures::folder(session.cwd, home);
}

namespace {
QString toldTerminal(const TerminalOpening &opening, DesktopActions &desktop)
{
    if (!opening)
        desktop.beep();
    return DesktopFailures::terminal(opening);
}
} // namespace

QString openTerminal(const AgentSession &session, DesktopActions &desktop)
{
    return toldTerminal(desktop.openInTerminal(QString(), session.cwd, session.project()), desktop);
}

QString resumeInTerminal(const AgentSession &session, DesktopActions &desktop)
{
    return toldTerminal(desktop.openInTerminal(resumeCommand(session.id), session.cwd, session.project()), desktop);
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
