#include "commands/routecommands.h"

#include "desktop/desktopactions.h"

void RouteCommands::openPlace(DesktopActions &desktop, const QString &path)
{
    if (!desktop.reveal(path))
        desktop.beep();
}
