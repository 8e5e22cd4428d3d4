#pragma once

#include "core/agentkind.h"
#include "core/agentsession.h"

#include <QList>

#include <optional>

class AppStore;

// What the collapsed notch shows of the agents, worked out from the store's
// lists on every render.
struct NotchGlance {
    enum class Mark { none, attention, workingCount, idleDot };

    std::optional<AgentKind> headlineAgent; // the first active session that is not done
    bool headlineWorking = false;           // its dots step beside its icon
    bool attention = false;                 // a prompt waits, or a session needs the user
    int workingCount = 0;
    Mark mark = Mark::none;                 // what the right ear holds
    qreal earWidth = 0;                     // 46 while there is something to show, else 0

    static constexpr qreal kEarWidth = 46;

    static NotchGlance from(const QList<AgentSession> &activeSessions, const QList<AgentSession> &sessions,
                            bool promptPending);
    static NotchGlance from(const AppStore &store);
    bool operator==(const NotchGlance &) const = default;
};
