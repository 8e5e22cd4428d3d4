#pragma once

#include <QByteArray>

#include <optional>

// The notch and the widgets need X11. In a Wayland session with an X display
// (XWayland) the application asks Qt for xcb, unless the user chose a
// platform; with no X display it stays on Wayland and the notch is off.
namespace DisplayPlatform {
std::optional<QByteArray> preferred(const QByteArray &chosenPlatform, const QByteArray &display,
                                    const QByteArray &waylandDisplay);
// Applies preferred() to this process's environment; call before QApplication.
void apply();
}
