#pragma once

#include <QString>

#include <functional>
#include <optional>

// How the chat reads a transcript's bytes: from the file system, or through a
// stand-in that lets a test see every read.
struct TranscriptFiles
{
    // The file's size; none when it is not a readable regular file.
    std::function<std::optional<qint64>(const QString &path)> size;
    // Reads up to length bytes of the file from offset into buffer; the number
    // of bytes read, or -1 when the file cannot be read.
    std::function<qint64(const QString &path, qint64 offset, char *buffer, qint64 length)> read;

    static TranscriptFiles system();
};
