#pragma once

#include "core/devserver.h"

#include <QObject>

class AppStore;
class DesktopActions;

// What the notch's servers tab and the dashboard's servers page do with a
// dev server, so both sides treat the one list alike.
namespace ServerCommands {

// Hands http://localhost:PORT to the desktop's browser.
void open(DesktopActions &desktop, const DevServer &server);
// Shows the working folder in the file manager; beeps when it is gone.
void reveal(DesktopActions &desktop, const DevServer &server);
// Stops the server through the store, which checks again just before the
// signal that the process still holds the port.
void stop(AppStore &store, const DevServer &server);

// Hands the requests of a server's row or card (openRequested,
// revealRequested, stopRequested) to the commands; a stop goes to the view's
// own stop(server), which drops the row at once. Returns the view.
template <typename View, typename Stop>
View *serve(View *view, DesktopActions &desktop, Stop stop)
{
    QObject::connect(view, &View::openRequested, view, [&desktop](const DevServer &server) { open(desktop, server); });
    QObject::connect(view, &View::revealRequested, view,
                     [&desktop](const DevServer &server) { reveal(desktop, server); });
    QObject::connect(view, &View::stopRequested, view, stop);
    return view;
}

} // namespace ServerCommands
