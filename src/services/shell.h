#pragma once

#include "core/agentkind.h"
#include "core/workspace.h"
#include "platform/filemanager.h"
#include "platform/terminallauncher.h"

#include <QDateTime>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

namespace Shell {

// Runs an executable with an argument vector (never through a shell), stdin and
// stderr on the null device, and returns what it wrote to stdout. Blocks until
// the child has ended; after `timeout` seconds it is asked to terminate and,
// if it ignores that, killed. A child that cannot be started, or output that is
// not valid UTF-8, gives the empty text. Output written before a time-out is
// returned like any other.
QString run(const QString &executable, const QStringList &arguments, double timeout);

// The text of a launcher script: set the window title, change to `directory`
// (none when empty; a leading "~" is the home folder), run `command` (shell
// text, run as given: callers quote what they put into it), then stay open
// with the user's shell. The title and the directory enter the script only
// as quoted words, so nothing in them can run, and the title loses every
// apostrophe and control character, so it cannot end the title sequence.
QString launcherScript(const QString &command, const QString &directory, const QString &title,
                       const QString &home, const QString &interpreter);

// Writes a launcher script into the private launcher folder (mode 0700) and
// returns its path; empty when it could not be written. The script removes
// itself as soon as it starts.
QString writeLauncherScript(const QString &command, const QString &directory, const QString &title);

// Removes launcher scripts that are at least `maxAgeSeconds` old: those no
// terminal ever started. Returns how many went.
int removeOldLauncherScripts(const QDateTime &now, int maxAgeSeconds = 24 * 60 * 60);

// Opens a new terminal window that runs `command` in `directory`, or says why
// not: the script could not be written, or no terminal started (the caller beeps).
TerminalOpening openInTerminal(const QString &command, const QString &directory, const QString &title,
                    TerminalLauncher &terminal = TerminalLauncher::system());

// The command that starts an agent: its first process name, else its raw value.
QString agentCommand(AgentKind agent);

// Opens one terminal window per workspace window, each running its agent in
// its folder with the workspace's name as title, tiled on the screen by the
// workspace's layout when the terminal takes a geometry, else untiled.
// `screen` is the whole screen, `available` its free part; an empty screen
// opens nothing. An empty workspace brings the terminal to the front.
bool openWorkspace(const Workspace &workspace, const QRect &screen, const QRect &available,
                   TerminalLauncher &terminal = TerminalLauncher::system());

// Shows a folder (or a file, selected in its folder) in the file manager; a
// leading "~" is the home folder. False when nothing exists there (the caller
// beeps). Never opens a file.
bool reveal(const QString &path, FileManager &fileManager = FileManager::system());

// Brings the terminal to the front (starts one when none runs).
bool activateTerminal(TerminalLauncher &terminal = TerminalLauncher::system());

// "~" and "~/…" become the home folder; other text is unchanged.
QString expandTilde(const QString &path, const QString &home);

} // namespace Shell
