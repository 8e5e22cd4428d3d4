#pragma once

#include "core/agentkind.h"
#include "core/agentsession.h"
#include "core/date.h"
#include "core/permissionrequest.h"
#include "store/hooklive.h"
#include "store/livesessions.h"

#include <QHash>
#include <QList>
#include <QString>

struct FileSummary;

// A running agent other than Claude Code and Codex, as the process scan saw it.
struct AgentProcess
{
    AgentKind agent = AgentKind::cursor;
    qint32 pid = 0;
    QString uptime; // short running-time text
    QString cwd;    // empty when the scan found none

    bool operator==(const AgentProcess &) const = default;
};

// Everything the session list is built from, as the store holds it.
struct SessionSources
{
    const QList<FileSummary> &summaries;
    const LiveClaudeMap &liveClaude;
    const QHash<QString, HookLive> &hookLive;
    const QList<PermissionRequest> &permissions;
    const QList<AgentProcess> &otherAgents;
    double activeWindowMinutes = 30;
};

namespace SessionDerivation {

// Seconds a transcript's last user or tool event keeps its session working.
constexpr double recentActivitySeconds = 90;
// A hook state older than this gives no session and overrides nothing.
constexpr double hookLifetimeSeconds = 3600;
// A hook state may trail the transcript's last event by this much and still count.
constexpr double hookSlackSeconds = 5;

// One session per identifier, in no particular order.
QList<AgentSession> derive(const SessionSources &sources, Date now);

} // namespace SessionDerivation
