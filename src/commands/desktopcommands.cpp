/*
 * Passes each request to DesktopActions and turns its result into a text: empty on success, a
 * sentence from DesktopFailures otherwise. The functions share told(), which beeps and asks for
 * the sentence only on failure.
 */
#include "commands/desktopcommands.h"

#include "commands/desktopfailures.h"
#include "desktop/desktopactions.h"

#include <functional>

namespace DesktopCommands {

namespace {
// The sentence is only made for a failure: some look at the disk.
QString told(bool done, DesktopActions &desktop, const std::function<QString()> &why)
{
    // The desktop call has already run as the argument; `why` is called before told() returns, so
    // the callers' lambdas may capture locals by reference.
    if (done)
        return {};
    desktop.beep();
    return why();
}
} // namespace

QString showFolder(DesktopActions &desktop, const QString &folder, const QString &home)
{
    return told(desktop.reveal(folder), desktop, [&] { return DesktopFailures::folder(folder, home); });
}

QString showPlace(DesktopActions &desktop, const QString &path, const QString &home)
{
    return told(desktop.reveal(path), desktop, [&] { return DesktopFailures::place(path, home); });
}

QString openLink(DesktopActions &desktop, const QUrl &address)
{
    return told(desktop.openUrl(address), desktop, [&] { return DesktopFailures::link(address); });
}

QString openTerminal(DesktopActions &desktop, const QString &command, const QString &directory, const QString &title)
{
    const TerminalOpening opening = desktop.openInTerminal(command, directory, title);
    // The opening is kept rather than reduced to a bool at once, because the sentence depends on
    // which problem it names.
    return told(bool(opening), desktop, [&] { return DesktopFailures::terminal(opening); });
}

QString bringTerminal(DesktopActions &desktop)
{
    return told(desktop.activateTerminal(), desktop, [] { return DesktopFailures::terminalNotBrought(); });
}

QString openWorkspace(DesktopActions &desktop, const Workspace &workspace)
{
    return told(desktop.openWorkspace(workspace), desktop, [&] { return DesktopFailures::workspace(workspace.name); });
}

} // namespace DesktopCommands
