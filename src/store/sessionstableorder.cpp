#include "store/sessionstableorder.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace {

// A row's place in the ascending order: its key, then its place in the store
// (which makes the sort stable).
struct Placed
{
    double key;
    int at;
    bool operator<(const Placed &other) const
    {
        return key < other.key || (!(other.key < key) && at < other.at);
    }
};

double keyOf(const AgentSession &session, bool byCost)
{
    return byCost ? session.cost : session.updatedAt.sinceReference;
}

} // namespace

bool SessionsTableOrder::sameNarrowing(std::optional<AgentKind> agent, const QString &search, bool byCost) const
{
    return m_valid && m_agent == agent && m_search == search && m_byCost == byCost;
}

QList<int> SessionsTableOrder::rows(const QList<AgentSession> &sessions, std::optional<AgentKind> agent,
                                    const QString &search, SessionsFigures::TableSort sort, std::optional<int> limit)
{
    const int count = int(sessions.size());
    std::vector<bool> shown(size_t(count), false);
    int shownCount = 0;
    for (int i = 0; i < count; ++i) {
        const AgentSession &session = sessions.at(i);
        if ((!agent || session.agent == *agent) && SessionsFigures::matchesTableSearch(session, search)) {
            shown[size_t(i)] = true;
            ++shownCount;
        }
    }

    std::vector<Placed> ascending;
    ascending.reserve(size_t(shownCount));
    bool placedAll = false;
    if (sameNarrowing(agent, search, sort.byCost)) {
        QHash<QString, int> atOf;
        atOf.reserve(shownCount);
        for (int i = 0; i < count; ++i) {
            if (shown[size_t(i)])
                atOf.insert(sessions.at(i).id, i);
        }
        // The rows that stayed with their key keep their order, if the store
        // kept theirs; the rest are placed below.
        std::vector<bool> kept(size_t(count), false);
        bool inOrder = true;
        for (const Row &row : std::as_const(m_ascending)) {
            const int at = atOf.value(row.id, -1);
            if (at < 0 || kept[size_t(at)])
                continue;
            const double key = keyOf(sessions.at(at), sort.byCost);
            if (key != row.key)
                continue;
            const Placed placed{key, at};
            if (!ascending.empty() && !(ascending.back() < placed)) {
                inOrder = false;
                break;
            }
            ascending.push_back(placed);
            kept[size_t(at)] = true;
        }
        if (inOrder && shownCount - int(ascending.size()) <= maxPlaced) {
            for (int i = 0; i < count; ++i) {
                if (!shown[size_t(i)] || kept[size_t(i)])
                    continue;
                const Placed placed{keyOf(sessions.at(i), sort.byCost), i};
                ascending.insert(std::upper_bound(ascending.begin(), ascending.end(), placed), placed);
            }
            placedAll = true;
        }
    }
    if (!placedAll) {
        ascending.clear();
        for (int i = 0; i < count; ++i) {
            if (shown[size_t(i)])
                ascending.push_back({keyOf(sessions.at(i), sort.byCost), i});
        }
        std::sort(ascending.begin(), ascending.end());
    }

    m_agent = agent;
    m_search = search;
    m_byCost = sort.byCost;
    m_valid = true;
    m_ascending.resize(qsizetype(ascending.size()));
    for (size_t i = 0; i < ascending.size(); ++i)
        m_ascending[qsizetype(i)] = {sessions.at(ascending[i].at).id, ascending[i].key};

    QList<int> result;
    result.reserve(qsizetype(ascending.size()));
    for (const Placed &placed : ascending)
        result.append(placed.at);
    if (!sort.ascending)
        std::reverse(result.begin(), result.end());
    if (limit && result.size() > qMax(0, *limit))
        result.resize(qMax(0, *limit));
    return result;
}
