#pragma once

#include "core/agentkind.h"
#include "core/agentsession.h"
#include "store/sessionsfigures.h"

#include <QList>
#include <QString>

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
    QList<int> rows(const QList<AgentSession> &sessions, std::optional<AgentKind> agent, const QString &search,
                    SessionsFigures::TableSort sort, std::optional<int> limit);

    // Past this many sessions to place, sorting everything again is cheaper.
    static constexpr int maxPlaced = 64;

private:
    struct Row
    {
        QString id;
        double key = 0;
    };

    bool sameNarrowing(std::optional<AgentKind> agent, const QString &search, bool byCost) const;

    // The last call's rows in ascending order, before the limit.
    QList<Row> m_ascending;
    std::optional<AgentKind> m_agent;
    QString m_search;
    bool m_byCost = false;
    bool m_valid = false;
};
