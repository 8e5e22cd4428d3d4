#include "store/sessionderivation.h"

#include "core/filesummary.h"
#include "core/textutil.h"

#include <QSet>

#include <map>

namespace SessionDerivation {

namespace {

constexpr int titleLength = 60;

bool isRecentEventKind(const std::optional<QString> &kind)
{
    if (!kind)
        return false;
    return *kind == QLatin1String("user") || *kind == QLatin1String("tool") || *kind == QLatin1String("tool_result")
        || *kind == QLatin1String("working");
}

QString transcriptTitle(const FileSummary &summary)
{
    if (summary.customTitle)
        return *summary.customTitle;
    if (summary.agentName)
        return *summary.agentName;
    if (summary.firstPrompt)
        return TextUtil::truncated(TextUtil::oneLine(*summary.firstPrompt), titleLength);
    return TextUtil::lastPathComponent(summary.cwd.value_or(QString()));
}

AgentSession fromSummary(const FileSummary &summary, Date now)
{
    AgentSession session;
    session.id = summary.sessionId;
    session.agent = summary.agent;
    session.title = transcriptTitle(summary);
    session.cwd = summary.cwd.value_or(QString());
    session.branch = summary.branch;
    session.model = summary.model;
    session.lastPrompt = summary.lastPrompt;
    session.lastMessage = summary.lastMessage;
    session.currentTool = summary.currentTool;
    session.startedAt = summary.startedAt ? *summary.startedAt : summary.updatedAt.value_or(now);
    session.updatedAt = summary.updatedAt.value_or(session.startedAt);
    session.input = summary.input;
    session.output = summary.output;
    session.cacheRead = summary.cacheRead;
    session.cacheWrite = summary.cacheWrite;
    session.cost = summary.cost;
    session.linesAdded = summary.linesAdded;
    session.linesRemoved = summary.linesRemoved;
    session.todos = summary.todos;
    session.transcriptPath = summary.path;
    session.isLive = false;
    return session;
}

void addCounters(AgentSession &into, const AgentSession &from)
{
    into.input += from.input;
    into.output += from.output;
    into.cacheRead += from.cacheRead;
    into.cacheWrite += from.cacheWrite;
    into.linesAdded += from.linesAdded;
    into.linesRemoved += from.linesRemoved;
    into.cost += from.cost;
}

bool hookIsFresh(const HookLive &hook, Date now)
{
    return now.secondsSince(hook.updatedAt) < hookLifetimeSeconds;
}

void applyStatusRules(AgentSession &session, const FileSummary &summary, const SessionSources &sources,
                      const QSet<QString> &waitingForUser, Date now)
{
    const double age = now.secondsSince(session.updatedAt);
    const auto live = sources.liveClaude.constFind(session.id);
    if (live != sources.liveClaude.constEnd()) {
        session.isLive = true;
        session.pid = live->pid;
        if (live->name && !summary.customTitle)
            session.title = *live->name;
        session.status = live->status == QLatin1String("busy") ? SessionStatus::working : SessionStatus::idle;
    } else if (age < recentActivitySeconds && isRecentEventKind(summary.lastEventKind)) {
        session.status = SessionStatus::working;
    } else {
        session.status = sources.activeWindowMinutes * 60.0 > age ? SessionStatus::idle : SessionStatus::done;
    }

    const auto hook = sources.hookLive.constFind(session.id);
    if (hook != sources.hookLive.constEnd() && hook->updatedAt >= session.updatedAt.addSeconds(-hookSlackSeconds)
        && hookIsFresh(*hook, now)) {
        if (hook->status == SessionStatus::done)
            session.status = session.isLive ? SessionStatus::idle : SessionStatus::done;
        else
            session.status = hook->status;
        if (hook->tool && hook->status == SessionStatus::working)
            session.currentTool = hook->tool;
        if (hook->prompt)
            session.lastPrompt = hook->prompt;
    }

    if (waitingForUser.contains(session.id))
        session.status = SessionStatus::needsYou;
}

AgentSession fromHook(const QString &id, const HookLive &hook, bool waitingForUser)
{
    AgentSession session;
    session.id = id;
    session.agent = AgentKind::claude;
    session.title = hook.prompt ? TextUtil::truncated(*hook.prompt, titleLength)
                                : TextUtil::lastPathComponent(hook.cwd.value_or(QString()));
    session.cwd = hook.cwd.value_or(QString());
    session.status = waitingForUser ? SessionStatus::needsYou : hook.status;
    session.lastPrompt = hook.prompt;
    session.lastMessage = hook.message;
    session.currentTool = hook.tool;
    session.startedAt = hook.updatedAt;
    session.updatedAt = hook.updatedAt;
    session.isLive = true;
    return session;
}

AgentSession fromProcess(const AgentProcess &process, Date now)
{
    AgentSession session;
    session.id = Agents::rawValue(process.agent) + QLatin1Char('-') + QString::number(process.pid);
    session.agent = process.agent;
    session.title = TextUtil::lastPathComponent(process.cwd);
    session.cwd = process.cwd;
    session.status = SessionStatus::working;
    session.currentTool = QLatin1String("Running for ") + process.uptime;
    session.startedAt = now;
    session.updatedAt = now;
    session.pid = process.pid;
    session.isLive = true;
    return session;
}

} // namespace

QList<AgentSession> derive(const SessionSources &sources, Date now)
{
    QSet<QString> waitingForUser;
    for (const PermissionRequest &request : sources.permissions)
        waitingForUser.insert(request.sessionId);

    // Ordered by identifier so that equal inputs always give the same list.
    std::map<QString, AgentSession> byId;

    for (const FileSummary &summary : sources.summaries) {
        if (summary.isSubagent || summary.sessionId.isEmpty())
            continue;
        AgentSession session = fromSummary(summary, now);
        const auto existing = byId.find(session.id);
        if (existing != byId.end()) {
            AgentSession &previous = existing->second;
            addCounters(session, previous);
            if (previous.startedAt < session.startedAt)
                session.startedAt = previous.startedAt;
            if (previous.updatedAt > session.updatedAt) {
                previous.input = session.input;
                previous.output = session.output;
                previous.cacheRead = session.cacheRead;
                previous.cacheWrite = session.cacheWrite;
                previous.linesAdded = session.linesAdded;
                previous.linesRemoved = session.linesRemoved;
                previous.cost = session.cost;
                previous.startedAt = session.startedAt;
                continue;
            }
        }
        applyStatusRules(session, summary, sources, waitingForUser, now);
        byId.insert_or_assign(session.id, std::move(session));
    }

    for (auto it = sources.hookLive.constBegin(); it != sources.hookLive.constEnd(); ++it) {
        if (byId.count(it.key()) || !hookIsFresh(*it, now))
            continue;
        byId.emplace(it.key(), fromHook(it.key(), *it, waitingForUser.contains(it.key())));
    }

    for (const AgentProcess &process : sources.otherAgents) {
        AgentSession session = fromProcess(process, now);
        byId.insert_or_assign(session.id, std::move(session));
    }

    QList<AgentSession> sessions;
    sessions.reserve(qsizetype(byId.size()));
    for (auto &entry : byId)
        sessions.append(std::move(entry.second));
    return sessions;
}

} // namespace SessionDerivation
