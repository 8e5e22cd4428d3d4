#pragma once

#include "core/filesummary.h"
#include "core/ratelimits.h"
#include "core/usagebucket.h"

#include <QList>

#include <optional>

// The result of one index refresh: every transcript's summary (subagent files
// and files that have not named a session yet included), every hourly bucket
// of every file (never merged across files), and the newest Codex rate-limit
// observation. The order of the lists carries no meaning.
struct IndexSnapshot
{
    QList<FileSummary> summaries;
    QList<UsageBucket> buckets;
    std::optional<RateLimits> codexLimits;
};
