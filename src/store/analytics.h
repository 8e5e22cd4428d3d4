#pragma once

#include "core/agentkind.h"
#include "core/agentsession.h"
#include "core/date.h"
#include "core/usagebucket.h"
#include "store/timerange.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

// Usage analytics over the store's arrays: sums over periods, daily and monthly
// series, the month's figures, the top projects and the names the usage filters
// offer. Every function is pure: the store passes its arrays, the current time and
// the user's time zone (QTimeZone::systemTimeZone() in the app), so a view that
// re-renders simply calls again. Nothing is cached and nothing is quadratic: each
// call is one pass over the buckets plus hashing.
//
// Shared rules:
// - Periods are half open, [start, end), compared on UsageBucket::hour as instants;
//   the current period ends at now, so the clock hour in progress counts.
// - Day and month boundaries are the first instants of the local calendar day or
//   month in the given zone, so a daylight-saving day is 23 or 25 hours long.
// - The tokens of a bucket, day, month or project are input + output + cache read
//   + cache write.

struct Totals
{
    qint64 input = 0;
    qint64 output = 0;
    qint64 cacheRead = 0;
    qint64 cacheWrite = 0;
    double cost = 0;

    qint64 tokens() const { return input + output + cacheRead + cacheWrite; }
    void add(const UsageBucket &bucket)
    {
        input += bucket.input;
        output += bucket.output;
        cacheRead += bucket.cacheRead;
        cacheWrite += bucket.cacheWrite;
        cost += bucket.cost;
    }
};

struct PeriodTotals
{
    Totals current;
    Totals previous;
};

// One point of a chart series: a calendar day or a calendar month.
struct DayPoint
{
    Date date;        // first instant of the day or month in the user's zone; the point's identity
    qint64 tokens = 0;
    double cost = 0;

    bool operator==(const DayPoint &) const = default;
};

// One project's usage over a period.
struct ProjectRow
{
    QString name;     // UsageBucket::project; the row's identity
    QString path;     // cwd of the first listed session with this project name, "" when none
    AgentKind agent = AgentKind::claude; // agent of the project's first counted bucket
    qint64 sessions = 0; // distinct session ids among the counted buckets
    qint64 tokens = 0;
    double cost = 0;
    bool active = false; // one of the active sessions has this project name
};

// Consecutive local days from a first day on, as half-open spans of instants,
// for sorting many instants into days without a zone lookup for each.
class DaySpans
{
public:
    DaySpans(QDate firstDay, qsizetype dayCount, const QTimeZone &zone);

    qsizetype count() const { return m_starts.size() - 1; }
    // First instant of a day; start(count()) is where the last day ends.
    Date start(qsizetype day) const { return m_starts.at(day); }
    // The day that holds the instant; -1 before the first day or from the end of the last.
    qsizetype indexOf(Date instant) const;
    // dayCount of the days from day `first` on, the same spans without a zone lookup.
    DaySpans mid(qsizetype first, qsizetype dayCount) const;

private:
    DaySpans() = default;
    QList<Date> m_starts;
};

namespace Analytics {

// input + output + cache read + cache write.
inline qint64 tokens(const UsageBucket &bucket)
{
    return bucket.input + bucket.output + bucket.cacheRead + bucket.cacheWrite;
}

// The local calendar date of an instant in the zone.
QDate localDate(Date instant, const QTimeZone &zone);

// First instant of a local day. A day the zone skipped entirely starts where the
// next day starts (it lasts no time), so day boundaries never run backwards.
Date startOfDay(QDate day, const QTimeZone &zone);

// dayCount points, one per local day from firstDay on (stepped as calendar days),
// dated each day's first instant, summing the buckets from that instant up to end.
QList<DayPoint> perDay(const QList<UsageBucket> &buckets, QDate firstDay, qsizetype dayCount, Date end,
                       const QTimeZone &zone);

// First instant of a period: the start of today moved by 1 - (offset + 1) * days(range)
// days, so offset 0 is the current period (the last N days, today included) and
// offset 1 the N days before it.
Date rangeStart(TimeRange range, int offset, Date now, const QTimeZone &zone);

// Plain sums of the given list (for callers that filter buckets themselves).
Totals totals(const QList<UsageBucket> &buckets);

// Sums of [rangeStart(range, 0), now) and of [rangeStart(range, 1), rangeStart(range, 0)).
PeriodTotals totals(const QList<UsageBucket> &buckets, TimeRange range, Date now, const QTimeZone &zone);

// Exactly days(range) points, one per day of the current period, oldest first;
// the last is today. Days without usage are zero points.
QList<DayPoint> daily(const QList<UsageBucket> &buckets, TimeRange range, Date now, const QTimeZone &zone);

// count points, one per calendar month, oldest first, the last being the current
// month. A count of 0 or below gives an empty list.
QList<DayPoint> monthly(const QList<UsageBucket> &buckets, int count, Date now, const QTimeZone &zone);

// First instant of the current calendar month.
Date monthStart(Date now, const QTimeZone &zone);

// Sums of [monthStart, now).
Totals monthTotals(const QList<UsageBucket> &buckets, Date now, const QTimeZone &zone);

// Number of days of the calendar month that contains now.
int daysInMonth(Date now, const QTimeZone &zone);

// Straight-line projection of this month's spend: cost so far / day of month * daysInMonth.
double monthForecast(const QList<UsageBucket> &buckets, Date now, const QTimeZone &zone);
// The same projection of a given month's cost so far (day of month taken as at least 1).
double monthForecast(double costSoFar, Date now, const QTimeZone &zone);

// Sessions (finished ones included) started or updated since monthStart.
qint64 sessionsThisMonth(const QList<AgentSession> &sessions, Date now, const QTimeZone &zone);

// The `limit` most expensive projects of the current period, highest cost first;
// rows of equal cost keep the order in which their projects first appear in
// `buckets`. Buckets with an empty project make no row. `sessions` is the store's
// whole session list (for the paths), `activeSessions` its active ones (for the
// flag). A project that has sessions but no bucket in the period gets no row.
QList<ProjectRow> topProjects(const QList<UsageBucket> &buckets, const QList<AgentSession> &sessions,
                              const QList<AgentSession> &activeSessions, TimeRange range, int limit,
                              Date now, const QTimeZone &zone);

// Distinct model names of all buckets (the empty name included), sorted by code points.
QStringList models(const QList<UsageBucket> &buckets);

// Distinct non-empty project names of all buckets, sorted by code points.
QStringList projects(const QList<UsageBucket> &buckets);

// Plain text order: Unicode scalar values, case-sensitive, independent of the locale
// (unlike QString::operator<, which orders UTF-16 code units and so puts characters
// beyond U+FFFF before U+E000..U+FFFF). Callers normalise first when they need to.
bool codePointLess(QStringView a, QStringView b);

} // namespace Analytics
