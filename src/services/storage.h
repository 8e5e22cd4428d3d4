#pragma once

#include "core/json.h"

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
// sees half a file and a failed write leaves the old file whole. On failure
// *reason, when given, says why in the system's words ("no space left on device").
bool writeBytes(const QByteArray &bytes, const QString &fileName, QString *reason = nullptr);

// The file's bytes; nullopt when it is missing or cannot be read.
std::optional<QByteArray> readBytes(const QString &fileName);

// Renames the file to "<name>.bad-<UTC timestamp>" beside it, so a file we could
// not understand is kept for the user instead of being overwritten. Returns the
// new path, or an empty text when nothing was moved.
QString moveAside(const QString &fileName);

// Writes the value as one compact JSON document, replacing the file in one step.
// A value that cannot be encoded (a non-finite number) writes nothing. Returns
// whether the file now holds the value; callers may ignore failures.
template<class T>
bool save(const T &value, const QString &fileName, QString *reason = nullptr)
{
    const QByteArray bytes = encodeJson(value);
    if (bytes.isNull())
        return false;
    return writeBytes(bytes, fileName, reason);
}

// The decoded file; nullopt when it is missing, unreadable or does not decode.
// A file that exists but cannot be read or decoded is moved aside first, so
// the defaults the caller then saves never overwrite what the user had.
template<class T>
std::optional<T> load(const QString &fileName)
{
    const std::optional<QByteArray> bytes = readBytes(fileName);
    if (!bytes) {
        moveAside(fileName); // does nothing when there is no file
        return std::nullopt;
    }
    std::optional<T> value = decodeJson<T>(*bytes);
    if (!value)
        moveAside(fileName);
    return value;
}

} // namespace Storage
