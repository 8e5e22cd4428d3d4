#pragma once

#include "core/agentsession.h"

#include <QString>

#include <functional>

class AppStore;
class DesktopActions;
class QMenu;

// The menu of one agent session: open its chat, its folder, a terminal
// there, resume it (Claude Code), pin a widget for it, copy its id. The notch
// session cards and the dashboard's sessions table and board fill their menus
// with it. Every item acts on the session value given here, so a store
// rebuild while the menu is open changes nothing about what it does.
namespace SessionMenu {

// Hears why an item could not do its work (no folder shown, no terminal
// window), in a sentence for the user, or the empty text once one worked.
using Tell = std::function<void(const QString &why)>;

// Appends the items (and their separators) to menu.
void populate(QMenu *menu, const AgentSession &session, AppStore &store, DesktopActions &desktop, Tell tell = {});

} // namespace SessionMenu
