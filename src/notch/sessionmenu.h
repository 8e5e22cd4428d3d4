#pragma once

#include "core/agentsession.h"

#include <QString>

class AppStore;
class DesktopActions;
class QMenu;

// The actions on one agent session: open its chat, its folder, a terminal
// there, resume it (Claude Code), pin a widget for it, copy its id. The notch
// session cards and the dashboard's sessions table and board fill their menus
// with it. Every action acts on the session value given here, so a store
// rebuild while the menu is open changes nothing about what it does.
namespace SessionMenu {

// Appends the items (and their separators) to menu.
void populate(QMenu *menu, const AgentSession &session, AppStore &store, DesktopActions &desktop);

// "claude --resume '<id>'", the id quoted for a POSIX shell.
QString resumeCommand(const QString &sessionId);

// Opens the session's conversation on the dashboard's chat page.
void openChat(const AgentSession &session, AppStore &store);

} // namespace SessionMenu
