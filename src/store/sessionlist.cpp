/*
 * Decides whether a partial update can stand in for a full rebuild, and carries it out. rebuild()
 * derives and sorts every session and records the moment, the active window, the next age mark and
 * the identifiers dated by now. update() checks these records, derives the named and recorded
 * identifiers, compares them with the current list and merges the differences in. It must be given
 * the list from the call before, since positions and order are taken from it.
 */
#include "store/sessionlist.h"

#include "core/filesummary.h"
#include "store/sessionorder.h"

#include <algorithm>

namespace {
// Ages are compared to marks in floating point: an update stops this long
// before a mark, so rounding never lets one run past it.
constexpr double kMarkMarginSeconds = 0.001;
} // namespace

QList<AgentSession> SessionList::rebuild(const TranscriptSessions &transcripts, const SessionSources &sources,
                                         Date now)
{
    m_built = true;
    m_last = now;
    m_window = sources.activeWindowMinutes;
    m_nextAgeChange = SessionDerivation::nextAgeChange(transcripts, sources, now);
    m_alwaysDerived.clear();
    for (const AgentProcess &process : sources.otherAgents)
        m_alwaysDerived.append(SessionDerivation::processSessionId(process));
    for (const QList<FileSummary> &group : transcripts.undated())
        m_alwaysDerived.append(group.first().sessionId);
    return SessionOrder::sorted(SessionDerivation::derive(transcripts, sources, now));
}

void SessionList::noteAgeChange(std::optional<Date> at)
{
    // The mark only moves earlier between rebuilds. One that no longer applies stays, at worst
    // causing an early rebuild.
    if (at && (!m_nextAgeChange || *at < *m_nextAgeChange))
        m_nextAgeChange = at;
}

std::optional<SessionList::Update> SessionList::update(const QList<AgentSession> &current, const QStringList &ids,
                                                       const TranscriptSessions &transcripts,
                                                       const SessionSources &sources, Date now)
{
    // With the next mark at second 100, updates are declined from second 99.999 on.
    if (!m_built || now < m_last || sources.activeWindowMinutes != m_window
        || (m_nextAgeChange && !(now.addSeconds(kMarkMarginSeconds) < *m_nextAgeChange)))
        return std::nullopt;
    m_last = now;

    QStringList derived = ids + m_alwaysDerived;
    derived.removeDuplicates();
    QList<std::optional<AgentSession>> fresh;
    fresh.reserve(derived.size());
    for (const QString &id : std::as_const(derived)) {
        fresh.append(SessionDerivation::deriveOne(transcripts, sources, id, now));
        noteAgeChange(SessionDerivation::nextAgeChange(transcripts, sources, id, now));
    }

    // Where each derived identifier stands in the list now (-1: not in it).
    QList<qsizetype> at(derived.size(), -1);
    qsizetype found = 0;
    for (qsizetype i = 0; i < current.size() && found < derived.size(); ++i) {
        const qsizetype k = derived.indexOf(current[i].id);
        if (k >= 0 && at[k] < 0) {
            at[k] = i;
            ++found;
        }
    }

    Update result;
    QList<qsizetype> leaving;
    for (qsizetype k = 0; k < derived.size(); ++k) {
        if (fresh[k] && at[k] >= 0 && *fresh[k] == current[at[k]])
            continue;
        // A changed session gives up its old place as well, because its new values may sort
        // elsewhere.
        if (at[k] >= 0)
            leaving.append(at[k]);
        // An identifier with no session now and none before is reported neither as changed nor as
        // gone.
        if (fresh[k])
            result.changed.append(std::move(*fresh[k]));
        else if (at[k] >= 0)
            result.gone.append(derived[k]);
    }
    if (leaving.isEmpty() && result.changed.isEmpty()) {
        result.sessions = current;
        return result;
    }

    // The sessions that stay keep their order; the changed ones are merged in.
    std::sort(leaving.begin(), leaving.end());
    std::sort(result.changed.begin(), result.changed.end(), SessionOrder::precedes);
    result.sessions.reserve(current.size() - leaving.size() + result.changed.size());
    auto incoming = result.changed.cbegin();
    auto skip = leaving.cbegin();
    // For current A, B, C where B changed and now sorts first, leaving holds 1; B is placed before
    // A, its old place is skipped, and the result is B, A, C.
    for (qsizetype i = 0; i < current.size(); ++i) {
        if (skip != leaving.cend() && *skip == i) {
            ++skip;
            continue;
        }
        for (; incoming != result.changed.cend() && SessionOrder::precedes(*incoming, current[i]); ++incoming)
            result.sessions.append(*incoming);
        result.sessions.append(current[i]);
    }
    for (; incoming != result.changed.cend(); ++incoming)
        result.sessions.append(*incoming);
    return result;
}
