#include "commands/actioncommands.h"

#include "desktop/desktopactions.h"
#include "store/appstore.h"

bool ActionCommands::add(AppStore &store, const QString &name, const QString &command, const QString &directory)
{
    if (name.isEmpty() || command.isEmpty())
        return false;
    SavedAction action;
    action.name = name;
    action.command = command;
    action.directory = directory;
    store.updateActions([&](QList<SavedAction> &actions) { actions.append(action); });
    return true;
}

namespace {

QString whyNoWindow(const TerminalOpening &opening)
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

} // namespace

QString ActionCommands::run(const AppStore &store, DesktopActions &desktop, const QUuid &action)
{
    for (const SavedAction &each : store.actions()) {
        if (each.id == action) {
            const TerminalOpening opening = desktop.openInTerminal(each.command, each.directory, each.name);
            if (!opening)
                desktop.beep();
            return whyNoWindow(opening);
        }
    }
    return {};
}

void ActionCommands::remove(AppStore &store, const QUuid &action)
{
    const QUuid id = action; // may point into the list being changed
    store.updateActions([&](QList<SavedAction> &actions) {
        actions.removeIf([&](const SavedAction &each) { return each.id == id; });
    });
}
