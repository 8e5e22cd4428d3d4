#pragma once

#include "core/agentkind.h"
#include "core/chatentry.h"

#include <QList>
#include <QString>

// Reads a whole Claude Code or Codex transcript as a conversation: the user's
// prompts, the agent's text replies and one entry per run of tool calls.
namespace ChatReader {

// Lines longer than this are skipped unread.
constexpr size_t longestLine = 1999999;

// With AgentKind::claude the Claude Code rules apply, with any other kind the
// Codex rules. A missing or unreadable file gives an empty list.
QList<ChatEntry> read(const QString &path, AgentKind agent);

} // namespace ChatReader
