#include "commands/desktopfailures.h"

#include "core/textutil.h"
#include "services/shell.h"

#include <QFileInfo>

namespace DesktopFailures {

QString terminal(const TerminalOpening &opening)
{
    const QString lead = QStringLiteral("Could not open a terminal window: ");
    switch (opening.problem) {
    case TerminalOpening::Problem::none:
        return {};
    case TerminalOpening::Problem::noScript:
        return lead + QStringLiteral("its start-up script could not be written to the private runtime folder.");
    case TerminalOpening::Problem::noTerminal:
        return lead + QStringLiteral("no terminal emulator was found. Install one (such as xterm) or name yours in $TERMINAL.");
    case TerminalOpening::Problem::notStarted:
        return lead + QStringLiteral("%1 did not start.").arg(opening.terminal);
    }
    return {};
}

QString folder(const QString &path, const QString &home)
{
    const QString shown = TextUtil::embedded(path.isEmpty() ? QStringLiteral("~") : TextUtil::tildePath(path, home));
    const QString expanded = Shell::expandTilde(path.isEmpty() ? QStringLiteral("~") : path, home);
    if (!QFileInfo::exists(expanded))
        return QStringLiteral("Could not open the folder %1: it no longer exists.").arg(shown);
    return QStringLiteral("Could not open the folder %1: no file manager showed it.").arg(shown);
}

QString place(const QString &path, const QString &home)
{
    const QFileInfo info(Shell::expandTilde(path, home));
    if (path.isEmpty() || info.isDir())
        return folder(path, home);
    const QString shown = TextUtil::embedded(TextUtil::tildePath(path, home));
    if (!info.exists())
        return QStringLiteral("Could not show %1: it no longer exists.").arg(shown);
    return QStringLiteral("Could not show the file %1 in its folder: no file manager showed it.").arg(shown);
}

QString link(const QUrl &url)
{
    return QStringLiteral("Could not open %1: no browser or other program opened it.")
        .arg(TextUtil::embedded(url.toString()));
}

QString terminalNotBrought()
{
    return QStringLiteral("Could not bring a terminal window forward: no terminal emulator was found, or it did not start.");
}

QString workspace(const QString &name)
{
    return QStringLiteral("Could not open the terminal windows of %1: no terminal emulator was found, or one did not start.")
        .arg(TextUtil::embedded(name));
}

} // namespace DesktopFailures
