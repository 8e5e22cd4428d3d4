#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/types.h>

// Small file steps shared by the hook token and the settings editor: whole-file
// reads that tell "missing" from "unreadable", and replacement by rename so a
// reader never sees a half-written file.
namespace HookFile {

struct Contents
{
    bool exists = false;
    QByteArray bytes;
    bool operator==(const Contents &) const = default;
};

// The file's bytes, or exists == false when there is no file; nullopt (and
// the reason in *error) when it is there but cannot be read.
std::optional<Contents> read(const QString &path, QString *error = nullptr);

// Writes bytes to a new file beside `path` with exactly `mode`, flushes it to
// disk and renames it over `path`. The file at `path` is either the old one or
// the complete new one at every moment.
bool writeAtomically(const QString &path, const QByteArray &bytes, mode_t mode, QString *error = nullptr);

// The permission bits of an existing file.
std::optional<mode_t> mode(const QString &path);

} // namespace HookFile
