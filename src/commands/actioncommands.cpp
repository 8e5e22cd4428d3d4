/*
 * Edits the store's list of saved actions through updateActions(), and runs one by handing its
 * command, directory and name to DesktopCommands::openTerminal().
 */
#include "commands/actioncommands.h"

#include "commands/desktopcommands.h"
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

QString ActionCommands::run(const AppStore &store, DesktopActions &desktop, const QUuid &action)
{
    // The first action with the id runs and ends the search, whereas remove() drops all that share
    // it.
    for (const SavedAction &each : store.actions()) {
        if (each.id == action)
            return DesktopCommands::openTerminal(desktop, each.command, each.directory, each.name);
    }
    // An unknown id gives the same empty text as success.
    return {};
}

void ActionCommands::remove(AppStore &store, const QUuid &action)
{
    const QUuid id = action; // may point into the list being changed
    store.updateActions([&](QList<SavedAction> &actions) {
        actions.removeIf([&](const SavedAction &each) { return each.id == id; });
    });
}
