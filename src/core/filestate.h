#pragma once

#include "core/filesummary.h"
#include "core/ratelimits.h"
#include "core/usagebucket.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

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

// The index's record of one transcript file: how far it has been read and
// everything learned from it so far.
struct FileState
{
    qint64 size = 0;
    double mtime = 0; // seconds since 1970, compared for exact equality
    qint64 offset = 0; // bytes consumed: 0 or just past a line feed
    FileSummary summary;
    // Keyed by the hour start in whole seconds since 1970, "|" and the model.
    QMap<QString, UsageBucket> buckets;
    // Claude Code usage keys already counted (at most 256, oldest first), and
    // the counts each was counted at, so a later, larger snapshot of the same
    // response adds only its growth. The counts are absent in caches written
    // before they were kept; such keys are never counted again.
    QList<QByteArray> recentIds;
    QList<TokenCounts> recentCounts;
    // Codex running totals: input, cached input, output.
    std::optional<QList<qint64>> codexPrev;
    std::optional<RateLimits> limits;
};


