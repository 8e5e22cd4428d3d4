/*
 * Turns a session list into row indexes, cell texts and board columns. Functions that pick
 * sessions return positions in the list they were given, not copies, so those positions mean
 * something only with that same list; workingCount() reads them back that way. tableRows() hands
 * over to SessionsTableOrder, which in turn calls matchesTableSearch() for its filter, so a change
 * to the search rule here also changes the rows kept there. A missing or zero value is shown as a
 * dash in the table's cells.
 */
#include "store/sessionsfigures.h"

#include "core/format.h"
#include "core/pricing.h"
#include "core/textutil.h"
#include "store/sessionstableorder.h"

#include <algorithm>
#include <numeric>

namespace SessionsFigures {

namespace {
const QString kDash = QStringLiteral("—");
}

bool containsText(const QString &haystack, const QString &needle)
{
    return haystack.contains(needle, Qt::CaseInsensitive);
}

TableSort clickDate(TableSort sort)
{
    // A click on the column not in use switches the key and keeps the direction; a click on the
    // one in use flips it. From cost descending, the first click gives date descending and the
    // second date ascending.
    if (sort.byCost)
        sort.byCost = false;
    else
        sort.ascending = !sort.ascending;
    return sort;
}

TableSort clickSpend(TableSort sort)
{
    if (!sort.byCost)
        sort.byCost = true;
    else
        sort.ascending = !sort.ascending;
    return sort;
}

bool matchesTableSearch(const AgentSession &session, const QString &search)
{
    if (search.isEmpty())
        return true;
    // Here the identifier counts as well, from its start only, so typing the characters shortId()
    // shows finds the session.
    return containsText(session.title, search) || containsText(session.project(), search)
        || session.id.startsWith(search, Qt::CaseSensitive);
}

QList<int> tableRows(const QList<AgentSession> &sessions, std::optional<AgentKind> agent, const QString &search,
                     TableSort sort, std::optional<int> limit)
{
    // A fresh SessionsTableOrder has no earlier call to build on, so each call here filters and
    // sorts the whole list. Keeping one object across calls is what makes reuse possible.
    return SessionsTableOrder().rows(sessions, agent, search, sort, limit);
}

bool allSelected(const QSet<QString> &selected, const QStringList &rowIds)
{
    // all_of is true for an empty range, so without the first test a table with no rows would show
    // the box checked.
    return !rowIds.isEmpty()
        && std::all_of(rowIds.begin(), rowIds.end(), [&](const QString &id) { return selected.contains(id); });
}

QSet<QString> toggleAll(const QSet<QString> &selected, const QStringList &rowIds)
{
    // The result replaces the selection, ids outside rowIds included. With a and x selected and
    // rows a and b, the first click gives a and b and drops x; the second finds both selected and
    // gives the empty set.
    if (rowIds.isEmpty() || allSelected(selected, rowIds))
        return {};
    return QSet<QString>(rowIds.begin(), rowIds.end());
}

QList<AgentKind> agentMenu(const QList<AgentSession> &sessions)
{
    QList<AgentKind> agents;
    for (const AgentSession &session : sessions) {
        // The list holds each agent once and so stays short, which makes a linear search enough.
        if (!agents.contains(session.agent))
            agents.append(session.agent);
    }
    std::sort(agents.begin(), agents.end(), [](AgentKind a, AgentKind b) {
        return QString::compare(Agents::name(a), Agents::name(b), Qt::CaseSensitive) < 0;
    });
    return agents;
}

QString shortId(const QString &id)
{
    return id.left(8);
}

QString modelCell(const AgentSession &session)
{
    // A session without a model gets the dash here, while modelLabel() falls back to the agent's
    // name.
    return session.model ? Pricing::displayName(*session.model) : kDash;
}

qint64 totalTokens(const AgentSession &session)
{
    return session.input + session.output + session.cacheRead + session.cacheWrite;
}

QString tokensCell(const AgentSession &session)
{
    const qint64 sum = totalTokens(session);
    // A sum of zero or less counts as nothing to show.
    return sum < 1 ? kDash : Format::compact(sum);
}

QString spendCell(const AgentSession &session)
{
    return session.cost > 0 ? Format::currency(session.cost) : kDash;
}

QList<int> chatList(const QList<AgentSession> &sessions, const QString &search)
{
    QList<int> rows;
    // The limit counts matches, not sessions looked at: the walk goes on past sessions that don't
    // match and stops at the 60th that does, so the first 60 in list order are kept.
    for (int i = 0; i < sessions.size() && rows.size() < kChatListLimit; ++i) {
        const AgentSession &session = sessions.at(i);
        if (!opensChat(session))
            continue;
        if (search.isEmpty() || containsText(session.title, search))
            rows.append(i);
    }
    return rows;
}

int workingCount(const QList<AgentSession> &sessions, const QList<int> &rows)
{
    return int(std::count_if(rows.begin(), rows.end(),
                             [&](int i) { return sessions.at(i).status == SessionStatus::working; }));
}

QString modelLabel(const AgentSession &session)
{
    return session.model ? Pricing::displayName(*session.model) : Agents::name(session.agent);
}

QString bubbleText(const QString &text)
{
    return TextUtil::truncated(text, kBubbleLimit);
}

bool isSendable(const QString &draft)
{
    return !draft.trimmed().isEmpty();
}

BoardColumns boardColumns(const QList<AgentSession> &sessions, Date now, const QString &search)
{
    const Date cutoff = now.addSeconds(-kBoardDoneWindowSeconds);
    BoardColumns columns;
    for (int i = 0; i < sessions.size(); ++i) {
        const AgentSession &session = sessions.at(i);
        // Age matters for done sessions alone. The test is strict, so one updated exactly 86400
        // seconds before now is already left out.
        if (session.status == SessionStatus::done && !(session.updatedAt > cutoff))
            continue;
        // Title and project are searched but not the identifier, unlike in matchesTableSearch().
        if (!search.isEmpty() && !containsText(session.title, search) && !containsText(session.project(), search))
            continue;
        switch (session.status) {
        case SessionStatus::working: columns.working.append(i); break;
        case SessionStatus::needsYou:
        case SessionStatus::idle: columns.needsYou.append(i); break;
        case SessionStatus::done: columns.done.append(i); break;
        }
    }
    return columns;
}

QString boardStatusText(const AgentSession &session)
{
    switch (session.status) {
    case SessionStatus::working:
        // "Thinking" stands for a working session with no current tool; a tool's text is cut to 40
        // characters to fit the card.
        return session.currentTool ? TextUtil::truncated(*session.currentTool, 40) : QStringLiteral("Thinking");
    case SessionStatus::needsYou: return QStringLiteral("Permission pending");
    case SessionStatus::idle: return QStringLiteral("Waiting for you");
    case SessionStatus::done: return QStringLiteral("Session complete");
    }
    // Reached when the status is none of the four enumerators, and gives an empty text.
    return {};
}

QString boardBranchLabel(const AgentSession &session)
{
    return session.branch ? *session.branch : session.project();
}

QString boardTokenText(const AgentSession &session)
{
    // The upward figure counts cache traffic as input: 200 input, 900 read from the cache and 100
    // written to it make 1200.
    const qint64 in = session.input + session.cacheRead + session.cacheWrite;
    return QStringLiteral("↑ ") + (in > 0 ? Format::compact(in) : QStringLiteral("0")) + QStringLiteral(" / ")
        + Format::compact(session.output);
}

bool opensChat(const AgentSession &session)
{
    return Agents::hasTranscripts(session.agent);
}

QString statusWord(SessionStatus status)
{
    switch (status) {
    case SessionStatus::working: return QStringLiteral("Working");
    case SessionStatus::needsYou: return QStringLiteral("Needs you");
    case SessionStatus::idle: return QStringLiteral("Waiting");
    case SessionStatus::done: return QStringLiteral("Done");
    }
    return {};
}

} // namespace SessionsFigures
