#pragma once

#include "core/agentkind.h"
#include "core/agentsession.h"
#include "core/date.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// What the sessions table, the chat list and the board show, computed from
// the store's session list (in the store's order). Pure functions.
namespace SessionsFigures {

// Locale case-insensitive containment; an empty needle is contained everywhere.
bool containsText(const QString &haystack, const QString &needle);

// --- sessions table
struct TableSort {
    bool byCost = false;
    bool ascending = false;
    bool operator==(const TableSort &) const = default;
};
TableSort clickDate(TableSort sort);
TableSort clickSpend(TableSort sort);

// Title or project containing search (any case), or the id beginning with it
// (exact case). The empty search matches every session.
bool matchesTableSearch(const AgentSession &session, const QString &search);

// Indexes into sessions of the rows to show, in order: agent, search, a stable
// ascending sort on cost or date (descending is that list reversed), then the limit.
QList<int> tableRows(const QList<AgentSession> &sessions, std::optional<AgentKind> agent, const QString &search,
                     TableSort sort, std::optional<int> limit);

// Whether the select-all box shows checked for these row ids.
bool allSelected(const QSet<QString> &selected, const QStringList &rowIds);
// The selection after a click on the select-all box.
QSet<QString> toggleAll(const QSet<QString> &selected, const QStringList &rowIds);

// The agents that have sessions, once each, by display name in code-point order.
QList<AgentKind> agentMenu(const QList<AgentSession> &sessions);

QString shortId(const QString &id);          // the first 8 characters
QString modelCell(const AgentSession &session);   // display name or "—"
QString tokensCell(const AgentSession &session);  // compact sum or "—"
QString spendCell(const AgentSession &session);   // currency or "—"
qint64 totalTokens(const AgentSession &session);

// --- chat
constexpr int kChatListLimit = 60;
constexpr int kBubbleLimit = 2000;
constexpr int kShownEntries = 200;

// Claude Code and Codex sessions whose title contains search, at most 60.
QList<int> chatList(const QList<AgentSession> &sessions, const QString &search);
int workingCount(const QList<AgentSession> &sessions, const QList<int> &rows);
// The model's display name, else the agent's name.
QString modelLabel(const AgentSession &session);
// A user message for its bubble: more than 2000 characters become 1999 and "…".
QString bubbleText(const QString &text);
// Whether a draft enables the send button: something besides spaces and line breaks.
bool isSendable(const QString &draft);

// --- board
constexpr double kBoardDoneWindowSeconds = 86400;
struct BoardColumns {
    QList<int> working;
    QList<int> needsYou; // needs you, then idle, in store order
    QList<int> done;
};
BoardColumns boardColumns(const QList<AgentSession> &sessions, Date now, const QString &search);
QString boardStatusText(const AgentSession &session);
QString boardBranchLabel(const AgentSession &session);
QString boardTokenText(const AgentSession &session); // "↑ 1.2k / 300"

// --- any view
// Only Claude Code and Codex sessions open in the chat.
bool opensChat(const AgentSession &session);
QString statusWord(SessionStatus status); // "Working", "Needs you", "Waiting", "Done"

} // namespace SessionsFigures
