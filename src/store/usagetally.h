#pragma once

#include "store/analytics.h"
#include "store/textindex.h"

#include <QSet>

// The accumulators behind the analytics sums. Each takes the buckets one at a
// time, so a view that needs several figures walks the buckets once and feeds
// every tally it needs, and a function that needs one figure feeds one. A tally
// adds in the order the buckets come, so its sums are the same to the last bit
// whichever way it is fed.
namespace Tally {

inline bool inPeriod(Date hour, Date from, Date to)
{
    return from <= hour && hour < to;
}

// Sums of the buckets whose hour lies in [from, to).
class Span
{
public:
    Span(Date from, Date to) : m_from(from), m_to(to) {}

    void add(const UsageBucket &bucket)
    {
        if (inPeriod(bucket.hour, m_from, m_to))
            m_totals.add(bucket);
    }
    const Totals &totals() const { return m_totals; }

private:
    Date m_from;
    Date m_to;
    Totals m_totals;
};

// Sums of the current period, [rangeStart(range, 0), now), and of the one
// before it, [rangeStart(range, 1), rangeStart(range, 0)).
class Period
{
public:
    Period(TimeRange range, Date now, const QTimeZone &zone);

    void add(const UsageBucket &bucket)
    {
        if (inPeriod(bucket.hour, m_currentStart, m_now))
            m_totals.current.add(bucket);
        else if (inPeriod(bucket.hour, m_previousStart, m_currentStart))
            m_totals.previous.add(bucket);
    }
    const PeriodTotals &totals() const { return m_totals; }
    Date currentStart() const { return m_currentStart; }
    Date previousStart() const { return m_previousStart; }
    Date now() const { return m_now; }

private:
    Date m_currentStart;
    Date m_previousStart;
    Date m_now;
    PeriodTotals m_totals;
};

// Tokens and cost per local day, each day summing its buckets from its first
// instant up to end (Analytics::perDay).
class Days
{
public:
    Days(const DaySpans &days, Date end);

    void add(const UsageBucket &bucket)
    {
        if (!(bucket.hour < m_end))
            return;
        const qsizetype day = m_days.indexOf(bucket.hour);
        if (day < 0)
            return;
        m_points[day].tokens += Analytics::tokens(bucket);
        m_points[day].cost += bucket.cost;
    }
    const QList<DayPoint> &points() const { return m_points; }

private:
    DaySpans m_days;
    Date m_end;
    QList<DayPoint> m_points;
};

// The rows of the most expensive projects of [start, end) (Analytics::topProjects).
class Projects
{
public:
    Projects(Date start, Date end, const QList<AgentSession> &activeSessions);

    void add(const UsageBucket &bucket)
    {
        if (inPeriod(bucket.hour, m_start, m_end) && !bucket.project.isEmpty())
            count(bucket);
    }
    // The `limit` rows of the highest cost, with the paths of `sessions`.
    QList<ProjectRow> top(const QList<AgentSession> &sessions, int limit) const;

private:
    void count(const UsageBucket &bucket);

    Date m_start;
    Date m_end;
    QSet<QString> m_activeNames;
    // Row i belongs to project number i of `m_names`. A project's sessions are
    // counted as distinct (row, session number) pairs; a session nearly always
    // stays in one project, so the row it was last counted in settles most buckets.
    TextIndex<8> m_names;
    TextIndex<12> m_sessionIds;
    QList<ProjectRow> m_rows;
    QList<qsizetype> m_lastRowOfSession;
    QSet<quint64> m_rowSessions;
};

} // namespace Tally
