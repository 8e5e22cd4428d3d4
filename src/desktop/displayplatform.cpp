/*
 * Picks Qt's xcb platform when both an X and a Wayland display are set and no platform was chosen;
 * otherwise it leaves the environment alone. Unset and empty variables count alike.
 */
#include "desktop/displayplatform.h"

#include <QtGlobal>

namespace DisplayPlatform {

std::optional<QByteArray> preferred(const QByteArray &chosenPlatform, const QByteArray &display,
                                    const QByteArray &waylandDisplay)
{
    if (!chosenPlatform.isEmpty() || display.isEmpty() || waylandDisplay.isEmpty())
        return std::nullopt;
    return QByteArrayLiteral("xcb");
}

void apply()
{
    if (const auto platform =
            preferred(qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY")))
        qputenv("QT_QPA_PLATFORM", *platform);
}

}
