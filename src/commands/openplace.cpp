/*
 * Reveals a path on the desktop and beeps when that fails.
 */
#include "commands/openplace.h"

#include "desktop/desktopactions.h"

void openRoutePlace(DesktopActions &desktop, const QString &path)
{
    if (!desktop.reveal(path))
        desktop.beep();
}
