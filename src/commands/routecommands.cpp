/*
 * Forwards to showPlace(), which beeps and words the reason on failure.
 */
#include "commands/routecommands.h"

#include "commands/desktopcommands.h"

QString RouteCommands::openPlace(DesktopActions &desktop, const QString &path, const QString &home)
{
    return DesktopCommands::showPlace(desktop, path, home);
}
