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

#include <optional>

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

// The transcript side of the session list, merged per session identifier once
// per index snapshot: everything that does not depend on the time of a rebuild.
class TranscriptSessions
{
public:
    TranscriptSessions() = default;
    explicit TranscriptSessions(const QList<FileSummary> &summaries);

    struct Entry
    {
        AgentSession session; // the newest summary's fields, counters summed, earliest start
        bool hasCustomTitle = false;
        std::optional<QString> lastEventKind;
    };
    // In identifier order, one entry per identifier.
    const QList<Entry> &entries() const { return m_entries; }
    // Sessions with a summary without any timestamp: their dates are the
    // rebuild's "now", so they are merged at every rebuild.
    const QList<QList<FileSummary>> &undated() const { return m_undated; }

    // The entry or the undated summaries of one identifier; null when it has none.
    const Entry *entry(const QString &id) const;
    const QList<FileSummary> *undatedGroup(const QString &id) const;

private:
    QList<Entry> m_entries;
    QList<QList<FileSummary>> m_undated;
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
// The same with the transcript side prepared beforehand (sources.summaries is not read).
QList<AgentSession> derive(const TranscriptSessions &transcripts, const SessionSources &sources, Date now);

// The one session of an identifier, exactly as derive() builds it; none when
// derive() gives no session of that identifier.
std::optional<AgentSession> deriveOne(const TranscriptSessions &transcripts, const SessionSources &sources,
                                      const QString &id, Date now);

// The identifier of a process-only session.
QString processSessionId(const AgentProcess &process);

// The earliest moment after now at which the session of id would come out
// otherwise only because time passed (an age crossing the recent-activity
// mark, the active window or a hook state's lifetime); none when its inputs
// hold no such moment. Sessions whose dates are the rebuild's own "now" (a
// process, a transcript without timestamps) change at every rebuild and are
// not covered here.
std::optional<Date> nextAgeChange(const TranscriptSessions &transcripts, const SessionSources &sources,
                                  const QString &id, Date now);
// The same for every session derive() would build.
std::optional<Date> nextAgeChange(const TranscriptSessions &transcripts, const SessionSources &sources, Date now);

} // namespace SessionDerivation
