/*
 * Adds, opens and removes saved workspaces in the store's list. Both changes go through
 * updateWorkspaces, which is handed a function that edits the list in place, while opening only
 * reads the list and leaves the windows to the desktop commands.
 */
#include "commands/workspacecommands.h"

#include "commands/desktopcommands.h"
#include "store/appstore.h"

namespace WorkspaceCommands {

bool save(AppStore &store, const QString &name, ViewLayout layout, const QList<ViewWindow> &windows)
{
    if (name.isEmpty())
        return false;
    Workspace workspace;
    workspace.name = name;
    workspace.layout = layout;
    workspace.windows = windows;
    // Names are not compared, so saving the same name twice gives two entries.
    store.updateWorkspaces([&](QList<Workspace> &workspaces) { workspaces.append(workspace); });
    return true;
}

QString open(const AppStore &store, DesktopActions &desktop, const QUuid &workspace)
{
    for (const Workspace &each : store.workspaces()) {
        if (each.id == workspace)
            return DesktopCommands::openWorkspace(desktop, each);
    }
    return {};
}

void remove(AppStore &store, const QUuid &workspace)
{
    const QUuid id = workspace; // may point into the list being changed
    store.updateWorkspaces([&](QList<Workspace> &workspaces) {
        workspaces.removeIf([&](const Workspace &each) { return each.id == id; });
    });
}

} // namespace WorkspaceCommands
