#include "commands/servercommands.h"

#include "desktop/desktopactions.h"
#include "store/appstore.h"
#include "store/serversfigures.h"

namespace ServerCommands {

void open(DesktopActions &desktop, const DevServer &server)
{
    desktop.openUrl(ServersFigures::browserUrl(server));
}

void reveal(DesktopActions &desktop, const DevServer &server)
{
    if (!desktop.reveal(server.cwd))
        desktop.beep();
}

void stop(AppStore &store, const DevServer &server)
{
    store.killServer(server);
}

} // namespace ServerCommands
