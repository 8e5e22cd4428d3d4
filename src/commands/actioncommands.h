#pragma once

#include <QString>
#include <QUuid>

class AppStore;
class DesktopActions;

// What the notch's actions tab and the dashboard's Actions page do with the
// saved actions, so both sides treat the one list alike.
namespace ActionCommands {

// Appends a new action with the texts exactly as typed, unless the name or
// the command is empty (a text of blanks counts as filled). True when added.
bool add(AppStore &store, const QString &name, const QString &command, const QString &directory = {});
// Opens the action in a new terminal window titled with its name. When no
// window could be opened it beeps and returns why, in a sentence for the
// user; else (and for an unknown id, which does nothing) the empty text.
QString run(const AppStore &store, DesktopActions &desktop, const QUuid &action);
// Removes every action with that id; the others keep their order.
void remove(AppStore &store, const QUuid &action);

}
