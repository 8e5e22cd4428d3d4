#pragma once

#include "core/agentsession.h"
#include "core/date.h"

#include <QList>
#include <QString>

#include <optional>

// How the session list is ordered and filtered for the views.
namespace SessionOrder {

// needsYou 0, working 1, idle 2, done 3.
int statusRank(SessionStatus status);

// Stable: by status rank, then most recently updated first.
QList<AgentSession> sorted(QList<AgentSession> sessions);

// The order of sorted() over sessions in identifier order (as they are
// derived): status rank, then most recently updated, then identifier.
bool precedes(const AgentSession &a, const AgentSession &b);

// Sessions not done, and done ones updated after now − window.
QList<AgentSession> active(const QList<AgentSession> &sessions, Date now, double activeWindowMinutes);
// The moment a done session leaves the active list.
Date leavesActive(const AgentSession &session, double activeWindowMinutes);

std::optional<AgentSession> find(const QList<AgentSession> &sessions, const std::optional<QString> &id);

} // namespace SessionOrder
