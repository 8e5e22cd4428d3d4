#pragma once

#include "core/agentsession.h"
#include "core/date.h"
#include "store/sessionderivation.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The store's sorted session list from one change to the next. A rebuild
// derives every session; an update derives again only the sessions whose
// inputs changed, as the caller names them, plus those dated by the moment of
// the rebuild (a process, a transcript without timestamps), and moves them to
// their places in the list. An update gives exactly the list a rebuild would
// give at that moment; it declines, asking for a rebuild, once a session it
// would not derive again may have aged across a mark of the status rules.
class SessionList
{
public:
    // Every session, in SessionOrder's order.
    QList<AgentSession> rebuild(const TranscriptSessions &transcripts, const SessionSources &sources, Date now);

    struct Update
    {
        QList<AgentSession> sessions; // the whole list
        QList<AgentSession> changed;  // sessions new or not as they were, in list order
        QStringList gone;             // identifiers that left the list
    };
    // current is the list the last rebuild or update gave. Only the sessions of
    // ids may have other inputs than at that call. None when a rebuild is
    // needed: none was made yet, the clock went back, the active window
    // changed, or a session's age may have crossed a mark.
    std::optional<Update> update(const QList<AgentSession> &current, const QStringList &ids,
                                 const TranscriptSessions &transcripts, const SessionSources &sources, Date now);

private:
    void noteAgeChange(std::optional<Date> at);

    bool m_built = false;
    Date m_last;
    double m_window = 0;
    std::optional<Date> m_nextAgeChange;
    QStringList m_alwaysDerived;
};
