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
// Shows the session's folder in the file manager; beeps when it cannot.
void openFolder(const AgentSession &session, DesktopActions &desktop);
// Opens a terminal in the session's folder; beeps when it cannot.
void openTerminal(const AgentSession &session, DesktopActions &desktop);
// Resumes a Claude Code session in a new terminal; beeps when it cannot.
void resumeInTerminal(const AgentSession &session, DesktopActions &desktop);
// Pins a desktop widget of the kind that follows the session.
void pinWidget(const AgentSession &session, WidgetKind kind, AppStore &store);
// Puts the session's id on the clipboard.
void copyId(const AgentSession &session, DesktopActions &desktop);

} // namespace SessionCommands
