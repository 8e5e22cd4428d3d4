#pragma once

#include "core/agentsession.h"
#include "core/widgetspec.h"

#include <QString>

class AppStore;
class DesktopActions;

// What can be done with one agent session, from the notch's session cards
// and the dashboard's sessions table, board and chat alike. Each command acts
// on the session value given, never on a row that shows it.
namespace SessionCommands {

// "claude --resume '<id>'", the id quoted for a POSIX shell.
QString resumeCommand(const QString &sessionId);

// Opens the session's conversation on the dashboard's chat page.
void openChat(const AgentSession &session, AppStore &store);
// The three below beep when the desktop cannot do it and return why, in a
// sentence for the user (DesktopFailures); else the empty text.
// Shows the session's folder in the file manager.
QString openFolder(const AgentSession &session, DesktopActions &desktop, const QString &home);
// Opens a terminal in the session's folder.
QString openTerminal(const AgentSession &session, DesktopActions &desktop);
// Resumes a Claude Code session in a new terminal.
QString resumeInTerminal(const AgentSession &session, DesktopActions &desktop);
// Pins a desktop widget of the kind that follows the session.
void pinWidget(const AgentSession &session, WidgetKind kind, AppStore &store);
// Puts the session's id on the clipboard.
void copyId(const AgentSession &session, DesktopActions &desktop);

} // namespace SessionCommands
