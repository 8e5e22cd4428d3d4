/*
 * Produces the table's row indexes, reusing the last call's ascending order when the agent, search
 * and sort key are unchanged. rows() first tries followChanges(), which walks the old and new
 * lists side by side; failing that, it matches the old rows by identifier and inserts the others
 * by binary search; failing that, it sorts everything. Whichever way is taken must leave the same
 * ascending order, since it is stored as the base of the next call. Direction and limit are
 * applied to the returned list alone, so changing them keeps the stored order usable.
 */
#include "store/sessionstableorder.h"

#include <QHash>

#include <algorithm>
#include <vector>

// A row's place in the ascending order: its key, then its place in the store
// (which makes the sort stable).
struct SessionsTableOrder::Placed
{
    double key;
    int at;
    bool operator<(const Placed &other) const
    {
        // Equal keys are decided by position, so 5 at place 2 comes before 5 at place 7. No two
        // different places compare equal, which leaves one possible order for sorting and for
        // inserting to arrive at.
        return key < other.key || (!(other.key < key) && at < other.at);
    }
};

namespace {

bool shownBy(const AgentSession &session, std::optional<AgentKind> agent, const QString &search)
{
    return (!agent || session.agent == *agent) && SessionsFigures::matchesTableSearch(session, search);
}

double keyOf(const AgentSession &session, bool byCost)
{
    return byCost ? session.cost : session.updatedAt.sinceReference;
}

} // namespace

bool SessionsTableOrder::sameNarrowing(std::optional<AgentKind> agent, const QString &search, bool byCost) const
{
    return m_valid && m_agent == agent && m_search == search && m_byCost == byCost;
}

bool SessionsTableOrder::followChanges(const QList<AgentSession> &sessions, const QStringList &changed,
                                       std::optional<AgentKind> agent, const QString &search, bool byCost,
                                       std::vector<Placed> &ascending) const
{
    // isChanged searches this list linearly for every session, so a long one would slow the walk
    // as well as the insertions.
    if (changed.size() > maxPlaced)
        return false;
    const auto isChanged = [&](const AgentSession &session) { return changed.contains(session.id); };
    // Where each unchanged session of the last list stands now; the store
    // keeps their order, so they come in the same sequence.
    const int before = int(m_previous.size()), after = int(sessions.size());
    // -1 stays for a session that changed or went, and its old row is then dropped.
    std::vector<int> nowAt(size_t(before), -1);
    std::vector<int> fresh;
    int j = 0;
    for (int i = 0; i < before; ++i) {
        if (isChanged(m_previous.at(i)))
            continue;
        for (; j < after && isChanged(sessions.at(j)); ++j)
            fresh.push_back(j);
        // An unchanged session that isn't next in line means that changed doesn't account for
        // every difference. Giving up here is clean for the caller, as ascending hasn't been
        // written to yet.
        if (j == after || sessions.at(j).id != m_previous.at(i).id)
            return false;
        // From a, b, c to n, a, c with b and n changed: n at 0 goes to fresh, a gets 1, b keeps -1
        // and c gets 2.
        nowAt[size_t(i)] = j++;
    }
    for (; j < after; ++j) {
        if (!isChanged(sessions.at(j)))
            return false;
        fresh.push_back(j);
    }

    ascending.reserve(size_t(m_ascending.size()) + fresh.size());
    for (const Row &row : m_ascending) {
        // Unchanged sessions keep their key and their relative places, so the copied rows are
        // already sorted and need neither a new comparison nor a new filter test.
        if (const int at = nowAt[size_t(row.at)]; at >= 0)
            ascending.push_back({row.key, at});
    }
    for (const int at : fresh) {
        // A changed session may have stopped matching the filter, or begun to, so it is tested
        // again.
        if (!shownBy(sessions.at(at), agent, search))
            continue;
        const Placed placed{keyOf(sessions.at(at), byCost), at};
        ascending.insert(std::upper_bound(ascending.begin(), ascending.end(), placed), placed);
    }
    return true;
}

QList<int> SessionsTableOrder::rows(const QList<AgentSession> &sessions, std::optional<AgentKind> agent,
                                    const QString &search, SessionsFigures::TableSort sort, std::optional<int> limit,
                                    const QStringList *changed)
{
    const int count = int(sessions.size());
    std::vector<Placed> ascending;
    // The stored rows hold just what passed the last filter under the last key, so they are of use
    // only if both are the same.
    bool placedAll = sameNarrowing(agent, search, sort.byCost) && changed
        && followChanges(sessions, *changed, agent, search, sort.byCost, ascending);

    if (!placedAll) {
        ascending.clear();
        std::vector<bool> shown(size_t(count), false);
        int shownCount = 0;
        for (int i = 0; i < count; ++i) {
            if (shownBy(sessions.at(i), agent, search)) {
                shown[size_t(i)] = true;
                ++shownCount;
            }
        }
        ascending.reserve(size_t(shownCount));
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
                const int at = atOf.value(m_previous.at(row.at).id, -1);
                // A negative place means the session went or is no longer shown. If two sessions
                // share an identifier, atOf holds the last one's place and both old rows lead
                // there; kept stops that place from being listed twice.
                if (at < 0 || kept[size_t(at)])
                    continue;
                const double key = keyOf(sessions.at(at), sort.byCost);
                if (key != row.key)
                    continue;
                const Placed placed{key, at};
                // Binary search needs rising rows. If the store swapped two sessions with equal
                // keys, their places now fall instead of rise, and the full sort takes over.
                if (!ascending.empty() && !(ascending.back() < placed)) {
                    inOrder = false;
                    break;
                }
                ascending.push_back(placed);
                kept[size_t(at)] = true;
            }
            // With 1000 rows shown, 940 kept leave 60 to insert; 930 kept leave 70, more than 64,
            // so everything is sorted.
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
    }

    m_agent = agent;
    m_search = search;
    m_byCost = sort.byCost;
    m_valid = true;
    // The places in m_ascending refer to this list, so the two must be replaced together.
    m_previous = sessions;
    m_ascending.resize(qsizetype(ascending.size()));
    for (size_t i = 0; i < ascending.size(); ++i)
        m_ascending[qsizetype(i)] = {ascending[i].key, ascending[i].at};

    QList<int> result;
    result.reserve(qsizetype(ascending.size()));
    for (const Placed &placed : ascending)
        result.append(placed.at);
    // Reversing turns ties around too: among equal keys, the session later in the store comes
    // first.
    if (!sort.ascending)
        std::reverse(result.begin(), result.end());
    // The cut follows the reversal, so a descending table keeps its largest keys. A negative limit
    // counts as 0.
    if (limit && result.size() > qMax(0, *limit))
        result.resize(qMax(0, *limit));
    return result;
}
