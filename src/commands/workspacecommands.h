#pragma once

#include "core/workspace.h"

#include <QString>
#include <QUuid>

class AppStore;
class DesktopActions;

// What the notch's Views tab (and the dashboard's Views page, which shows
// it) does with the saved terminal workspaces.
namespace WorkspaceCommands {

// Appends a workspace of that name, layout and windows, unless the name is
// empty (a name of blanks counts as given). True when saved.
bool save(AppStore &store, const QString &name, ViewLayout layout, const QList<ViewWindow> &windows);
// Opens the workspace's terminal windows; beeps when they cannot open. An
// unknown id does nothing.
void open(const AppStore &store, DesktopActions &desktop, const QUuid &workspace);
// Removes every workspace with that id; the others keep their order.
void remove(AppStore &store, const QUuid &workspace);

} // namespace WorkspaceCommands
