#pragma once

#include "core/filesummary.h"

#include <optional>

// Transcript summaries for the session rules' tests: a session's file at
// /t/<id>.jsonl, last written updatedSecondsAgo before now and started ten
// minutes before that.
namespace TranscriptSummaries {

inline FileSummary summary(const QString &id, Date now, double updatedSecondsAgo,
                           std::optional<QString> kind = std::nullopt)
{
    FileSummary s;
    s.sessionId = id;
    s.path = "/t/" + id + ".jsonl";
    s.updatedAt = now.addSeconds(-updatedSecondsAgo);
    s.startedAt = now.addSeconds(-updatedSecondsAgo - 600);
    s.lastEventKind = std::move(kind);
    return s;
}

} // namespace TranscriptSummaries
