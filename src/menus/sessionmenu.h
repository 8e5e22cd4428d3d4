#pragma once

#include "core/agentsession.h"

class AppStore;
class DesktopActions;
class QMenu;

// The menu of one agent session: open its chat, its folder, a terminal
// there, resume it (Claude Code), pin a widget for it, copy its id. The notch
// session cards and the dashboard's sessions table and board fill their menus
// with it. Every item acts on the session value given here, so a store
// rebuild while the menu is open changes nothing about what it does.
namespace SessionMenu {

// Appends the items (and their separators) to menu.
void populate(QMenu *menu, const AgentSession &session, AppStore &store, DesktopActions &desktop);

} // namespace SessionMenu
