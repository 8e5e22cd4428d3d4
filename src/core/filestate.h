#pragma once

#include "core/filesummary.h"
#include "core/ratelimits.h"
#include "core/usagebucket.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QString>

#include <initializer_list>
#include <optional>


// Token counts of one usage record, as far as they have been counted.
struct TokenCounts
{
    qint64 input = 0;
    qint64 output = 0;
    qint64 cacheRead = 0;
    qint64 cacheWrite = 0;

    bool operator==(const TokenCounts &) const = default;
};

// A short list of keys kept in one block of bytes: tables of thousands of
// files hold hundreds of keys each, and one allocation per key would dominate
// loading them.
class KeyList
{
public:
    KeyList() = default;
    KeyList(std::initializer_list<QByteArrayView> keys)
    {
        for (QByteArrayView key : keys)
            append(key);
    }
    explicit KeyList(const QList<QByteArray> &keys)
    {
        for (const QByteArray &key : keys)
            append(key);
    }

    qsizetype size() const { return m_ends.size(); }
    QByteArrayView at(qsizetype i) const
    {
        const qsizetype start = i == 0 ? 0 : m_ends[i - 1];
        return QByteArrayView(m_bytes).sliced(start, m_ends[i] - start);
    }
    QByteArray first() const { return at(0).toByteArray(); }
    QByteArray last() const { return at(size() - 1).toByteArray(); }
    void append(QByteArrayView key)
    {
        m_bytes.append(key);
        m_ends.append(m_bytes.size());
    }
    void reserve(qsizetype keys, qsizetype bytes = 0)
    {
        m_ends.reserve(keys);
        m_bytes.reserve(bytes);
    }
    QList<QByteArray> toList() const
    {
        QList<QByteArray> keys;
        keys.reserve(size());
        for (qsizetype i = 0; i < size(); ++i)
            keys.append(at(i).toByteArray());
        return keys;
    }

private:
    QByteArray m_bytes;
    QList<qsizetype> m_ends;
};

// The index's record of one transcript file: how far it has been read and
// everything learned from it so far.
struct FileState
{
    qint64 size = 0;
    double mtime = 0; // seconds since 1970, compared for exact equality
    qint64 offset = 0; // bytes consumed: 0 or just past a line feed
    // The file's inode when it was last read; a file replaced under the same
    // path is read afresh. Absent in caches written before it was kept.
    std::optional<qint64> inode;
    FileSummary summary;
    // Keyed by the hour start in whole seconds since 1970, "|" and the model.
    QMap<QString, UsageBucket> buckets;
    // Claude Code usage keys already counted (at most 256, oldest first), and
    // the counts each was counted at, so a later, larger snapshot of the same
    // response adds only its growth. The counts are absent in caches written
    // before they were kept; such keys are never counted again.
    KeyList recentIds;
    QList<TokenCounts> recentCounts;
    // Codex running totals: input, cached input, output.
    std::optional<QList<qint64>> codexPrev;
    std::optional<RateLimits> limits;
};


