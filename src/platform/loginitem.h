#pragma once

#include <QString>

#include <optional>

// Launch at login through an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/tarnwick.desktop).
namespace LoginItem {

QString autostartPath();

// True when our autostart entry exists and is not switched off (Hidden=true or
// X-GNOME-Autostart-enabled=false).
bool isEnabled();

// Writes or removes the entry. On failure returns a plain sentence saying why;
// the entry is then left as it was.
std::optional<QString> setEnabled(bool enabled, const QString &executablePath);

// The Exec= value for a path, quoted as the desktop-entry format asks.
QString execValue(const QString &executablePath);

} // namespace LoginItem
