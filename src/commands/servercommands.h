#pragma once

#include "core/devserver.h"

#include <QObject>

class AppStore;
class DesktopActions;

// What the notch's servers tab and the dashboard's servers page do with a
// dev server, so both sides treat the one list alike.
namespace ServerCommands {

// Hands http://localhost:PORT to the desktop's browser. When nothing opened
// it, beeps and returns why, in a sentence for the user; else the empty text.
QString open(DesktopActions &desktop, const DevServer &server);
// Shows the working folder in the file manager; when it could not, beeps
// and returns why, in a sentence for the user; else the empty text.
QString reveal(DesktopActions &desktop, const DevServer &server, const QString &home);
// Stops the server through the store, which checks again just before the
// signal that the process still holds the port.
void stop(AppStore &store, const DevServer &server);

// Hands the requests of a server's row or card (openRequested,
// revealRequested, stopRequested) to the commands; a stop goes to the view's
// own stop(server), which drops the row at once, and the outcome of an open
// to tell(why), why being empty when it worked. Returns the view.
template <typename View, typename Stop, typename Tell>
View *serve(View *view, DesktopActions &desktop, const QString &home, Stop stop, Tell tell)
{
    QObject::connect(view, &View::openRequested, view,
                     [&desktop, tell](const DevServer &server) { tell(open(desktop, server)); });
    QObject::connect(view, &View::revealRequested, view,
                     [&desktop, home, tell](const DevServer &server) { tell(reveal(desktop, server, home)); });
    QObject::connect(view, &View::stopRequested, view, stop);
    return view;
}

} // namespace ServerCommands
