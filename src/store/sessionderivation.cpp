/*
 * Builds the session list by joining transcript summaries, live Claude data, hook states,
 * permission requests and processes of other agents by identifier. TranscriptSessions first groups
 * and merges the summaries, keeping its dated entries sorted for binary search. derive() then
 * applies the time-dependent status rules to the transcript sessions and merges in those known
 * only from hooks or processes. deriveOne() follows the same precedence for one identifier, and
 * nextAgeChange() tells when elapsed time alone can alter a result, so a change to a rule must be
 * carried through all of them.
 */
#include "store/sessionderivation.h"

#include "core/filesummary.h"
#include "core/textutil.h"

#include <QSet>

#include <algorithm>
#include <functional>
#include <map>

namespace SessionDerivation {

namespace {

constexpr int titleLength = 60;

// An absent kind never counts as activity, so such a session comes out as working only through a
// live entry or a hook.
bool isRecentEventKind(const std::optional<QString> &kind)
{
    if (!kind)
        return false;
    return *kind == QLatin1String("user") || *kind == QLatin1String("tool") || *kind == QLatin1String("tool_result")
        || *kind == QLatin1String("working");
}

// A prompt as a title: one line, cut to the title length.
QString promptTitle(const QString &prompt)
{
    return TextUtil::truncated(TextUtil::oneLine(prompt), titleLength);
}

// The first source that is set wins, even if its text is empty. Only a prompt is flattened and
// cut; a custom title or agent name is used as it stands.
QString transcriptTitle(const FileSummary &summary)
{
    if (summary.customTitle)
        return *summary.customTitle;
    if (summary.agentName)
        return *summary.agentName;
    if (summary.firstPrompt)
        return promptTitle(*summary.firstPrompt);
    return TextUtil::lastPathComponent(summary.cwd.value_or(QString()));
}

// Applies op to each summed figure (tokens, lines, cost) of a session and the
// matching figure of a session or a transcript summary.
template<class From, class Op>
void eachCounter(AgentSession &into, const From &from, Op op)
{
    op(into.input, from.input);
    op(into.output, from.output);
    op(into.cacheRead, from.cacheRead);
    op(into.cacheWrite, from.cacheWrite);
    op(into.linesAdded, from.linesAdded);
    op(into.linesRemoved, from.linesRemoved);
    op(into.cost, from.cost);
}

const auto assignCounter = [](auto &into, auto from) { into = from; };
const auto addCounter = [](auto &into, auto from) { into += from; };

// Leaves the status to applyStatusRules(), because it depends on the time and on the other
// sources.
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
    // A missing start falls back to the last update and then to now, and a missing update falls
    // back to the start. With only an update at 10:00, both dates are 10:00.
    session.startedAt = summary.startedAt ? *summary.startedAt : summary.updatedAt.value_or(now);
    session.updatedAt = summary.updatedAt.value_or(session.startedAt);
    eachCounter(session, summary, assignCounter);
    session.todos = summary.todos;
    session.transcriptPath = summary.path;
    session.isLive = false;
    return session;
}

// The limit itself is excluded: an age of 3599 s is fresh, 3600 s is not. A hook dated after now
// has a negative age and counts as fresh.
bool hookIsFresh(const HookLive &hook, Date now)
{
    return now.secondsSince(hook.updatedAt) < hookLifetimeSeconds;
}

// Settles the status in three steps, each able to override the one before: the live entry or the
// transcript's age, then a fresh hook state, then a pending permission request.
void applyStatusRules(AgentSession &session, bool hasCustomTitle, const std::optional<QString> &lastEventKind,
                      const SessionSources &sources, const QSet<QString> &waitingForUser, Date now)
{
    // With no live entry and a 30-minute window, a last event of kind "tool" gives working at an
    // age of 60 s, idle at 600 s and done at 1800 s.
    const double age = now.secondsSince(session.updatedAt);
    const auto live = sources.liveClaude.constFind(session.id);
    if (live != sources.liveClaude.constEnd()) {
        session.isLive = true;
        session.pid = live->pid;
        // The live name outranks a title taken from the agent name, prompt or folder, but not a
        // custom title.
        if (live->name && !hasCustomTitle)
            session.title = *live->name;
        session.status = live->status == QLatin1String("busy") ? SessionStatus::working : SessionStatus::idle;
    } else if (age < recentActivitySeconds && isRecentEventKind(lastEventKind)) {
        session.status = SessionStatus::working;
    } else {
        session.status = sources.activeWindowMinutes * 60.0 > age ? SessionStatus::idle : SessionStatus::done;
    }

    const auto hook = sources.hookLive.constFind(session.id);
    // With the transcript updated at second 100, a hook from second 95 still overrides it, while
    // one from second 94 is taken as outdated.
    if (hook != sources.hookLive.constEnd() && hook->updatedAt >= session.updatedAt.addSeconds(-hookSlackSeconds)
        && hookIsFresh(*hook, now)) {
        // A finished turn does not end a session whose process is still live, so that one becomes
        // idle instead of done.
        if (hook->status == SessionStatus::done)
            session.status = session.isLive ? SessionStatus::idle : SessionStatus::done;
        else
            session.status = hook->status;
        // Outside the working state the hook's tool is ignored and the transcript's value stays.
        if (hook->tool && hook->status == SessionStatus::working)
            session.currentTool = hook->tool;
        if (hook->prompt)
            session.lastPrompt = hook->prompt;
    }

    // Comes last so that neither a live entry nor a hook can hide a session that waits for an
    // answer.
    if (waitingForUser.contains(session.id))
        session.status = SessionStatus::needsYou;
}

// Builds a session that only a hook state knows. It does not check the hook's age, so callers must
// test hookIsFresh() first. The hook's single timestamp serves as both start and update.
AgentSession fromHook(const QString &id, const HookLive &hook, bool waitingForUser)
{
    AgentSession session;
    session.id = id;
    session.agent = AgentKind::claude;
    session.title = hook.prompt ? promptTitle(*hook.prompt) : TextUtil::lastPathComponent(hook.cwd.value_or(QString()));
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

// The scan tells nothing about activity, so a process always counts as working, and its running
// time fills the tool text. Both dates are now, which is why such a session has to be derived anew
// each time.
AgentSession fromProcess(const AgentProcess &process, Date now)
{
    AgentSession session;
    session.id = processSessionId(process);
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

// The summaries of one session identifier, in snapshot order: the most recently
// updated one (the later one on a tie) gives every field but the summed
// counters and the earliest start.
TranscriptSessions::Entry mergeGroup(const QList<FileSummary> &group, Date now)
{
    TranscriptSessions::Entry merged;
    bool first = true;
    for (const FileSummary &summary : group) {
        AgentSession session = fromSummary(summary, now);
        if (!first) {
            const AgentSession &previous = merged.session;
            // Adds the totals so far before a winner is chosen, so either branch below ends with
            // the full sums. Inputs of 10, 5 and 2 leave 10, then 15, then 17.
            eachCounter(session, previous, addCounter);
            if (previous.startedAt < session.startedAt)
                session.startedAt = previous.startedAt;
            if (previous.updatedAt > session.updatedAt) {
                // A copy is needed because previous is a const reference to merged.session, which
                // is about to be overwritten.
                AgentSession kept = previous;
                eachCounter(kept, session, assignCounter); // the summed figures, not identity and texts
                kept.startedAt = session.startedAt;
                merged.session = std::move(kept);
                // Skipping the rest keeps the custom title flag and last event kind of the summary
                // that won, in step with the session's other fields.
                continue;
            }
        }
        first = false;
        merged.session = std::move(session);
        merged.hasCustomTitle = summary.customTitle.has_value();
        merged.lastEventKind = summary.lastEventKind;
    }
    return merged;
}

// Works on a copy, so the prepared entry stays free of time-dependent values and can serve later
// rebuilds.
AgentSession withStatus(const TranscriptSessions::Entry &entry, const SessionSources &sources,
                        const QSet<QString> &waitingForUser, Date now)
{
    AgentSession session = entry.session;
    applyStatusRules(session, entry.hasCustomTitle, entry.lastEventKind, sources, waitingForUser, now);
    return session;
}

// The moments a transcript session's age crosses a mark of the status rules.
void eachAgeMark(const TranscriptSessions::Entry &entry, const SessionSources &sources,
                 const std::function<void(Date)> &mark)
{
    // The recent-activity mark matters only for kinds that can make a session working. Marks are
    // given for live sessions too, although their status does not depend on them; that costs at
    // most a needless rebuild.
    if (isRecentEventKind(entry.lastEventKind))
        mark(entry.session.updatedAt.addSeconds(recentActivitySeconds));
    mark(entry.session.updatedAt.addSeconds(sources.activeWindowMinutes * 60.0));
}

// Keeps the earliest of the moments after now it is given.
struct EarliestAfter
{
    Date now;
    std::optional<Date> earliest;
    void operator()(Date at)
    {
        // A mark at or before now has already had its effect, so only later ones count.
        if (at > now && (!earliest || at < *earliest))
            earliest = at;
    }
};

} // namespace

QString processSessionId(const AgentProcess &process)
{
    return Agents::rawValue(process.agent) + QLatin1Char('-') + QString::number(process.pid);
}

std::optional<AgentSession> deriveOne(const TranscriptSessions &transcripts, const SessionSources &sources,
                                      const QString &id, Date now)
{
    // The precedence of derive(): a process, then a transcript, then a hook state.
    const AgentProcess *process = nullptr;
    // The loop runs on after a match because derive() lets a later process replace an earlier one
    // of the same identifier; the last match has to win here too.
    for (const AgentProcess &candidate : sources.otherAgents) {
        if (processSessionId(candidate) == id)
            process = &candidate;
    }
    if (process)
        return fromProcess(*process, now);

    QSet<QString> waitingForUser;
    for (const PermissionRequest &request : sources.permissions) {
        if (request.sessionId == id)
            waitingForUser.insert(id);
    }
    // An identifier is either dated or undated, never both, since its summaries form a single
    // group. The order of these two lookups therefore does not matter.
    if (const TranscriptSessions::Entry *entry = transcripts.entry(id))
        return withStatus(*entry, sources, waitingForUser, now);
    if (const QList<FileSummary> *group = transcripts.undatedGroup(id))
        return withStatus(mergeGroup(*group, now), sources, waitingForUser, now);
    const auto hook = sources.hookLive.constFind(id);
    if (hook != sources.hookLive.constEnd() && hookIsFresh(*hook, now))
        return fromHook(id, *hook, waitingForUser.contains(id));
    return std::nullopt;
}

std::optional<Date> nextAgeChange(const TranscriptSessions &transcripts, const SessionSources &sources,
                                  const QString &id, Date now)
{
    EarliestAfter earliest{now, {}};
    // std::function copies its target; without std::ref the result would be kept in the copy and
    // lost.
    if (const TranscriptSessions::Entry *entry = transcripts.entry(id))
        eachAgeMark(*entry, sources, std::ref(earliest));
    const auto hook = sources.hookLive.constFind(id);
    // Noted even when a transcript exists, because the hook stops overriding that session's status
    // at this moment.
    if (hook != sources.hookLive.constEnd())
        earliest(hook->updatedAt.addSeconds(hookLifetimeSeconds));
    return earliest.earliest;
}

std::optional<Date> nextAgeChange(const TranscriptSessions &transcripts, const SessionSources &sources, Date now)
{
    EarliestAfter earliest{now, {}};
    for (const TranscriptSessions::Entry &entry : transcripts.entries())
        eachAgeMark(entry, sources, std::ref(earliest));
    for (const HookLive &hook : sources.hookLive)
        earliest(hook.updatedAt.addSeconds(hookLifetimeSeconds));
    return earliest.earliest;
}

QList<AgentSession> derive(const SessionSources &sources, Date now)
{
    return derive(TranscriptSessions(sources.summaries), sources, now);
}

QList<AgentSession> derive(const TranscriptSessions &transcripts, const SessionSources &sources, Date now)
{
    QSet<QString> waitingForUser;
    for (const PermissionRequest &request : sources.permissions)
        waitingForUser.insert(request.sessionId);

    // Ordered by identifier so that equal inputs always give the same list.
    // The dated transcript sessions, nearly all of them, come in that order
    // already; the few others are ordered here and merged in.
    QList<AgentSession> dated;
    dated.reserve(transcripts.entries().size());
    for (const TranscriptSessions::Entry &entry : transcripts.entries())
        dated.append(withStatus(entry, sources, waitingForUser, now));
    // The binary searches below rely on dated having the order of entries(), which holds because
    // withStatus() leaves the identifier alone.
    const auto byId = [](const AgentSession &session, const QString &id) { return session.id < id; };
    const auto isDated = [&](const QString &id) {
        const auto at = std::lower_bound(dated.cbegin(), dated.cend(), id, byId);
        return at != dated.cend() && at->id == id;
    };

    std::map<QString, AgentSession> others;
    for (const QList<FileSummary> &group : transcripts.undated()) {
        AgentSession session = withStatus(mergeGroup(group, now), sources, waitingForUser, now);
        others.insert_or_assign(session.id, std::move(session));
    }
    for (auto it = sources.hookLive.constBegin(); it != sources.hookLive.constEnd(); ++it) {
        // Hooks only fill gaps here: for a transcript session the hook was already weighed in
        // applyStatusRules().
        if (isDated(it.key()) || others.count(it.key()) || !hookIsFresh(*it, now))
            continue;
        others.emplace(it.key(), fromHook(it.key(), *it, waitingForUser.contains(it.key())));
    }
    for (const AgentProcess &process : sources.otherAgents) {
        AgentSession session = fromProcess(process, now);
        // A process session takes the place of a transcript session of its id.
        if (const auto at = std::lower_bound(dated.begin(), dated.end(), session.id, byId);
            at != dated.end() && at->id == session.id)
            *at = std::move(session);
        else
            others.insert_or_assign(session.id, std::move(session));
    }

    if (others.empty())
        return dated;
    QList<AgentSession> sessions;
    sessions.reserve(dated.size() + qsizetype(others.size()));
    auto other = others.begin();
    // Merges two sorted sequences: dated b and d with others a and c give a, b, c, d. No
    // identifier is in both, because hooks skip dated ones and processes overwrite them.
    for (AgentSession &session : dated) {
        for (; other != others.end() && other->first < session.id; ++other)
            sessions.append(std::move(other->second));
        sessions.append(std::move(session));
    }
    for (; other != others.end(); ++other)
        sessions.append(std::move(other->second));
    return sessions;
}

} // namespace SessionDerivation

TranscriptSessions::TranscriptSessions(const QList<FileSummary> &summaries)
{
    // Holds positions in groups, not pointers, because appending a group may move the others in
    // memory.
    QHash<QString, qsizetype> groupOf;
    QList<QList<FileSummary>> groups;
    for (const FileSummary &summary : summaries) {
        // Summaries without an identifier must stay out, or unrelated ones would fold into one
        // session.
        if (summary.isSubagent || summary.sessionId.isEmpty())
            continue;
        auto it = groupOf.find(summary.sessionId);
        if (it == groupOf.end()) {
            it = groupOf.insert(summary.sessionId, groups.size());
            groups.append(QList<FileSummary>());
        }
        groups[*it].append(summary);
    }
    for (const QList<FileSummary> &group : std::as_const(groups)) {
        // One summary lacking both dates makes the whole group undated, since fromSummary() would
        // date it by now.
        const bool dated = std::all_of(group.cbegin(), group.cend(), [](const FileSummary &summary) {
            return summary.startedAt || summary.updatedAt;
        });
        // The empty Date never reaches the result: each summary in such a group has a date of its
        // own to fall back on.
        if (dated)
            m_entries.append(SessionDerivation::mergeGroup(group, Date()));
        else
            m_undated.append(group);
    }
    // entry() and derive() search this list by halves and need it in identifier order.
    std::sort(m_entries.begin(), m_entries.end(),
              [](const Entry &a, const Entry &b) { return a.session.id < b.session.id; });
}

const TranscriptSessions::Entry *TranscriptSessions::entry(const QString &id) const
{
    const auto at = std::lower_bound(m_entries.cbegin(), m_entries.cend(), id,
                                     [](const Entry &entry, const QString &key) { return entry.session.id < key; });
    // lower_bound gives the first entry not below id, which may be another one, hence the equality
    // test. The pointer refers into m_entries and lasts no longer than that list.
    return at != m_entries.cend() && at->session.id == id ? &*at : nullptr;
}

const QList<FileSummary> *TranscriptSessions::undatedGroup(const QString &id) const
{
    // first() is valid because a group is created together with its first summary.
    for (const QList<FileSummary> &group : m_undated) {
        if (group.first().sessionId == id)
            return &group;
    }
    return nullptr;
}
