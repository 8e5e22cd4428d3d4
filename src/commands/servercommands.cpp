#include "commands/servercommands.h"

#include "commands/desktopfailures.h"
#include "desktop/desktopactions.h"
#include "store/appstore.h"
#include "store/serversfigures.h"

namespace ServerCommands {

QString open(DesktopActions &desktop, const DevServer &server)
{
    const QUrl address = ServersFigures::browserUrl(server);
    if (desktop.openUrl(address))
        return {};
    desktop.beep();
    return DesktopFailures::link(address);
}

QString reveal(DesktopActions &desktop, const DevServer &server, const QString &home)
{
    if (desktop.reveal(server.cwd))
        return {};
    desktop.beep();
    return DesktopFailures::folder(server.cwd, home);
}

void stop(AppStore &store, const DevServer &server)
{
    store.killServer(server);
}

} // namespace ServerCommands
