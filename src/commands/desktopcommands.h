#pragma once

#include "core/workspace.h"

#include <QString>
#include <QUrl>

class DesktopActions;

// What a view asks the desktop to open, told when it cannot: each act beeps
// when the desktop did not do it and returns why, in a sentence for the user
// (DesktopFailures) that the view shows on its error line; else the empty
// text. The one outcome for the notch and the dashboard alike.
namespace DesktopCommands {

// Shows a folder in the file manager.
QString showFolder(DesktopActions &desktop, const QString &folder, const QString &home);
// Shows a place that may be a file (selected in its folder) or a folder.
QString showPlace(DesktopActions &desktop, const QString &path, const QString &home);
// Opens an address with the desktop's handler.
QString openLink(DesktopActions &desktop, const QUrl &address);
// Runs `command` in a new terminal window (see DesktopActions::openInTerminal).
QString openTerminal(DesktopActions &desktop, const QString &command, const QString &directory, const QString &title);
// Brings a running terminal forward, else starts one.
QString bringTerminal(DesktopActions &desktop);
// Opens a workspace's terminal windows.
QString openWorkspace(DesktopActions &desktop, const Workspace &workspace);

} // namespace DesktopCommands
