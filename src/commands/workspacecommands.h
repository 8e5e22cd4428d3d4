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
// Opens the workspace's terminal windows. When they could not all open it
// beeps and returns why, in a sentence for the user; else (and for an
// unknown id, which does nothing) the empty text.
QString open(const AppStore &store, DesktopActions &desktop, const QUuid &workspace);
// Removes every workspace with that id; the others keep their order.
void remove(AppStore &store, const QUuid &workspace);

} // namespace WorkspaceCommands
