#pragma once

#include "core/agentkind.h"
#include "core/agentsession.h"
#include "store/sessionsfigures.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

#include <optional>

// The sessions table's rows (SessionsFigures::tableRows) kept across store
// changes. When the narrowing and the sort key are those of the last call and
// only a few sessions changed their key, came or went, the rows that stayed
// keep their order and the others are placed by binary search: a hook event
// moving one session costs a pass over the list, not a sort of every row. The
// result is always exactly what a full sort gives.
class SessionsTableOrder
{
public:
    // changed, when given, names every session that came, went or changed in
    // sessions since the list of the last call; the others are then found by
    // walking both lists side by side, no identifier looked up.
    QList<int> rows(const QList<AgentSession> &sessions, std::optional<AgentKind> agent, const QString &search,
                    SessionsFigures::TableSort sort, std::optional<int> limit,
                    const QStringList *changed = nullptr);

    // Past this many sessions to place, sorting everything again is cheaper.
    static constexpr int maxPlaced = 64;

private:
    struct Row
    {
        double key = 0;
        int at = 0; // in m_previous
    };
    struct Placed;

    bool sameNarrowing(std::optional<AgentKind> agent, const QString &search, bool byCost) const;
    // The rows of sessions from the last call's, when changed accounts for
    // every difference between the two lists.
    bool followChanges(const QList<AgentSession> &sessions, const QStringList &changed,
                       std::optional<AgentKind> agent, const QString &search, bool byCost,
                       std::vector<Placed> &ascending) const;

    // The last call's list and its rows in ascending order, before the limit.
    QList<AgentSession> m_previous;
    QList<Row> m_ascending;
    std::optional<AgentKind> m_agent;
    QString m_search;
    bool m_byCost = false;
    bool m_valid = false;
};
