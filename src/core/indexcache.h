#pragma once

#include "core/filestate.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>

class QThreadPool;

using FileTable = std::map<QString, FileState>;

// The index's per-file table on disk (index-v3.json in the data folder): one
// JSON object whose members are transcript paths and whose values are their
// file states. Reading is strict: one bad record rejects the whole file.
class IndexCache
{
public:
    static QString fileName() { return QStringLiteral("index-v3.json"); }

    explicit IndexCache(QString dataDir);

    QString path() const;

    // The whole table, or nothing when the file is missing or does not decode.
    // Entries are decoded on the calling thread and up to `helpers` threads of
    // the pool. Each entry's text is kept as read, so the next save writes the
    // unchanged ones without encoding them again.
    std::optional<FileTable> load(QThreadPool *pool = nullptr, int helpers = 0);

    // Writes the table atomically. Entries not marked changed since the last
    // save reuse their encoded text; the others are encoded on the calling
    // thread and up to `helpers` threads of the pool. False when nothing was written.
    bool save(const FileTable &table, QThreadPool *pool = nullptr, int helpers = 0);
    void markChanged(const QString &path) { m_encoded.erase(path); }

    static std::optional<FileTable> decode(const QByteArray &bytes);
    // The JSON text of one member: the quoted path, ":" and the state; null when
    // it cannot be encoded (a number that is not finite).
    static QByteArray encodeMember(const QString &path, const FileState &state);

private:
    QString m_dataDir;
    std::map<QString, QByteArray> m_encoded;
};
