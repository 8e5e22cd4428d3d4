/*
 * Passes a dev server's browser address or working folder on to the desktop, with a beep when the
 * folder cannot be shown.
 */
#include "commands/serveractions.h"

#include "desktop/desktopactions.h"
#include "store/serversfigures.h"

namespace ServerActions {

void open(DesktopActions &desktop, const DevServer &server)
{
    desktop.openUrl(ServersFigures::browserUrl(server));
}

void reveal(DesktopActions &desktop, const DevServer &server)
{
    if (!desktop.reveal(server.cwd))
        desktop.beep();
}

} // namespace ServerActions
