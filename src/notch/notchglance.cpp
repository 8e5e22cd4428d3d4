/*
 * Condenses the store's session lists and waiting permissions into one comparable value for the
 * collapsed notch. The store overload only gathers the inputs; the list overload computes
 * everything from its arguments, so equal input gives an equal glance.
 */
#include "notch/notchglance.h"

#include "store/appstore.h"

#include <algorithm>

NotchGlance NotchGlance::from(const QList<AgentSession> &activeSessions, const QList<AgentSession> &sessions,
                              bool promptPending)
{
    NotchGlance glance;
    const auto headline = std::find_if(activeSessions.cbegin(), activeSessions.cend(),
                                       [](const AgentSession &s) { return s.status != SessionStatus::done; });
    if (headline != activeSessions.cend()) {
        glance.headlineAgent = headline->agent;
        glance.headlineWorking = headline->status == SessionStatus::working;
    }
    const auto has = [&](SessionStatus status) {
        return [status](const AgentSession &s) { return s.status == status; };
    };
    glance.attention = promptPending || std::any_of(sessions.cbegin(), sessions.cend(), has(SessionStatus::needsYou));
    glance.workingCount = int(std::count_if(sessions.cbegin(), sessions.cend(), has(SessionStatus::working)));
    glance.earWidth = glance.headlineAgent || glance.attention ? kEarWidth : 0;
    if (glance.earWidth == 0)
        return glance; // the ears are closed: nothing fits in them
    // Attention outranks the count: one session that needs the user beside two working ones gives
    // Mark::attention, while workingCount still reads 2. The idle dot is left for a headline agent
    // when no session is working.
    if (glance.attention)
        glance.mark = Mark::attention;
    else if (glance.workingCount > 0)
        glance.mark = Mark::workingCount;
    else if (glance.headlineAgent)
        glance.mark = Mark::idleDot;
    return glance;
}

NotchGlance NotchGlance::from(const AppStore &store)
{
    return from(store.activeSessions(), store.sessions(), !store.permissions().isEmpty());
}
