#pragma once

#include "core/agentkind.h"
#include "core/chatentry.h"
#include "core/transcriptfiles.h"

#include <QList>
#include <QString>

// Reads a Claude Code or Codex transcript as a conversation: the user's
// prompts, the agent's text replies and one entry per run of tool calls.
//
// With AgentKind::claude the Claude Code rules apply, with any other kind the
// Codex rules. A missing or unreadable file gives an empty list.
namespace ChatReader {

// Lines longer than this are skipped unread.
constexpr size_t longestLine = 1999999;
// The first piece a tail read takes from the end of a file; each further
// piece is twice as large, up to largestPiece.
constexpr qint64 firstPiece = 64 * 1024;
constexpr qint64 largestPiece = 8 * 1024 * 1024;

// The newest entries of a conversation.
struct Tail
{
    QList<ChatEntry> entries;
    bool older = false; // the transcript holds entries before these
};

// The whole conversation.
QList<ChatEntry> read(const QString &path, AgentKind agent);
QList<ChatEntry> read(const TranscriptFiles &files, const QString &path, AgentKind agent);

// The newest `wanted` entries (all when there are fewer), the same as the end
// of the whole conversation, read from the end of the file backwards: a long
// transcript is read only as far back as these entries need.
Tail tail(const TranscriptFiles &files, const QString &path, AgentKind agent, qsizetype wanted,
          qint64 piece = firstPiece);

} // namespace ChatReader
