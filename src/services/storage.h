#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The program's data folder and the whole-file JSON documents kept in it
// (settings.json, actions.json, views.json, widgets.json).
namespace Storage {

// $XDG_DATA_HOME/Tarnwick, without a trailing "/". On the first use for a given
// location the folder of the old name, Corvelle, is moved here when no Tarnwick
// folder exists yet, and the folder is created. Empty when the system names no
// data location.
QString dir();

// The full path of a plain file name inside dir(); empty when there is no data
// folder or the name is not a plain file name.
QString filePath(const QString &fileName);

// Replaces the file in one step (temporary file, then rename), so a reader never
// sees half a file and a failed write leaves the old file whole.
bool writeBytes(const QByteArray &bytes, const QString &fileName);

// The file's bytes; nullopt when it is missing or cannot be read.
std::optional<QByteArray> readBytes(const QString &fileName);

// Renames the file to "<name>.bad-<UTC timestamp>" beside it, so a file we could
// not understand is kept for the user instead of being overwritten. Returns the
// new path, or an empty text when nothing was moved.
QString moveAside(const QString &fileName);

} // namespace Storage
