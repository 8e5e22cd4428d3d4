/*
 * Ranks, sorts and filters sessions by status and time of last update. sorted() and precedes()
 * both take their first criterion from statusRank(), so a changed rank moves both orders together,
 * and active() takes its cut-off from leavesActive(). No state is kept between calls.
 */
#include "store/sessionorder.h"

#include <algorithm>
#include <vector>

namespace SessionOrder {

int statusRank(SessionStatus status)
{
    switch (status) {
    case SessionStatus::needsYou:
        return 0;
    case SessionStatus::working:
        return 1;
    case SessionStatus::idle:
        return 2;
    case SessionStatus::done:
        return 3;
    }
    // Reached when the value is none of the four enumerators; such a status sorts with done, at
    // the end.
    return 3;
}

QList<AgentSession> sorted(QList<AgentSession> sessions)
{
    // The order is worked out on small keys and the sessions, which are large,
    // are moved once each.
    struct Key
    {
        int rank;
        double updated;
        qsizetype at;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(sessions.size()));
    for (qsizetype i = 0; i < sessions.size(); ++i)
        keys.push_back({statusRank(sessions[i].status), sessions[i].updatedAt.sinceReference, i});
    std::stable_sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return a.updated > b.updated;
    });
    QList<AgentSession> result;
    result.reserve(sessions.size());
    // sessions was taken by value, so moving out of it leaves the caller's list as it was.
    for (const Key &key : keys)
        result.append(std::move(sessions[key.at]));
    return result;
}

bool precedes(const AgentSession &a, const AgentSession &b)
{
    const int rankA = statusRank(a.status), rankB = statusRank(b.status);
    if (rankA != rankB)
        return rankA < rankB;
    if (a.updatedAt.sinceReference != b.updatedAt.sinceReference)
        return a.updatedAt.sinceReference > b.updatedAt.sinceReference;
    // Sessions equal in rank and time still get a fixed order here, where sorted() leaves them in
    // input order.
    return a.id < b.id;
}

QList<AgentSession> active(const QList<AgentSession> &sessions, Date now, double activeWindowMinutes)
{
    QList<AgentSession> result;
    for (const AgentSession &session : sessions) {
        // The comparison is strict: with a 30-minute window, a done session updated at 12:00 is
        // listed until just before 12:30 and gone at 12:30 itself.
        if (session.status != SessionStatus::done || leavesActive(session, activeWindowMinutes) > now)
            result.append(session);
    }
    return result;
}

Date leavesActive(const AgentSession &session, double activeWindowMinutes)
{
    return session.updatedAt.addSeconds(activeWindowMinutes * 60.0);
}

std::optional<AgentSession> find(const QList<AgentSession> &sessions, const std::optional<QString> &id)
{
    if (!id)
        return std::nullopt;
    for (const AgentSession &session : sessions) {
        if (session.id == *id)
            return session;
    }
    return std::nullopt;
}

} // namespace SessionOrder
