#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QString>

#include <functional>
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
// A file held back (heldBack()) is moved aside first; while that fails nothing
// is written.
bool writeBytes(const QByteArray &bytes, const QString &fileName, QString *reason = nullptr);

// The file's bytes; nullopt when it is missing or cannot be read.
std::optional<QByteArray> readBytes(const QString &fileName);

// Renames the file to "<name>.bad-<UTC timestamp>" beside it, so a file we could
// not understand is kept for the user instead of being overwritten. Returns the
// new path, or an empty text when nothing was moved.
QString moveAside(const QString &fileName);

// Moves an unreadable file aside; when it cannot be moved the file is held back:
// it is not ours to replace, so every write of it tries the move again first.
void keepAside(const QString &fileName);

// Why writes of the file are held back ("the unreadable actions.json could not
// be kept aside"); empty when they are not.
QString heldBack(const QString &fileName);

// How files are moved aside. Tests put in one that refuses, as a folder that
// refuses renames does (permissions do not stop root). Returns the one it
// replaces; an empty function puts QFile::rename back.
using Rename = std::function<bool(const QString &from, const QString &to)>;
Rename setRename(Rename rename);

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
// A file that exists but cannot be read or decoded is kept aside first, so
// the defaults the caller then saves never overwrite what the user had.
template<class T>
std::optional<T> load(const QString &fileName)
{
    const std::optional<QByteArray> bytes = readBytes(fileName);
    std::optional<T> value = bytes ? decodeJson<T>(*bytes) : std::nullopt;
    if (!value)
        keepAside(fileName); // does nothing when there is no file
    return value;
}

} // namespace Storage
