/*
 * Forwards a dev server request to the shared desktop commands or, for a stop, to the store; the
 * text a desktop command returns goes back to the caller unchanged.
 */
#include "commands/servercommands.h"

#include "commands/desktopcommands.h"
#include "store/appstore.h"
#include "store/serversfigures.h"

namespace ServerCommands {

QString open(DesktopActions &desktop, const DevServer &server)
{
    return DesktopCommands::openLink(desktop, ServersFigures::browserUrl(server));
}

QString reveal(DesktopActions &desktop, const DevServer &server, const QString &home)
{
    return DesktopCommands::showFolder(desktop, server.cwd, home);
}

void stop(AppStore &store, const DevServer &server)
{
    store.killServer(server);
}

} // namespace ServerCommands
