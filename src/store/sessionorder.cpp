#include "store/sessionorder.h"

#include <algorithm>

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
    return 3;
}

QList<AgentSession> sorted(QList<AgentSession> sessions)
{
    std::stable_sort(sessions.begin(), sessions.end(), [](const AgentSession &a, const AgentSession &b) {
        const int rankA = statusRank(a.status);
        const int rankB = statusRank(b.status);
        if (rankA != rankB)
            return rankA < rankB;
        return a.updatedAt > b.updatedAt;
    });
    return sessions;
}

QList<AgentSession> active(const QList<AgentSession> &sessions, Date now, double activeWindowMinutes)
{
    const Date cutoff = now.addSeconds(-activeWindowMinutes * 60.0);
    QList<AgentSession> result;
    for (const AgentSession &session : sessions) {
        if (session.status != SessionStatus::done || session.updatedAt > cutoff)
            result.append(session);
    }
    return result;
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
