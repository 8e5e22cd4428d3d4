/*
 * Adds up usage buckets over the local calendar days of a given time zone: totals, points per day
 * and month, top projects and a month forecast. The day boundaries come from startOfDay, and
 * DaySpans holds a run of them for looking up the day of an instant. The Tally types take buckets
 * one at a time and give their result at the end, and most Analytics functions are a loop that
 * feeds one of them. The current time and the zone are passed in, so no function here reads the
 * clock.
 */
#include "store/analytics.h"

#include "store/usagetally.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

QDate localDate(Date instant, const QTimeZone &zone)
{
    // floor, because a cast rounds toward zero: half a millisecond before 1970 has to become -1,
    // which is still 31 December 1969 in UTC, and not 0.
    const auto msecs = static_cast<qint64>(std::floor(instant.unix() * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(msecs, zone).date();
}

// Qt gives the later midnight of a day whose midnight happens twice (Havana's
// clocks go back from 01:00 to 00:00). Steps back to the earlier one while the
// instant before still falls on the same local date.
QDateTime firstMidnight(QDateTime start, QDate day, const QTimeZone &zone)
{
    // In Havana the start is the second 00:00. One millisecond before it is 00:59:59.999 of the
    // same date, and taking off that time of day reaches the first 00:00. On the next pass the
    // instant before falls on the previous day, which ends the loop.
    for (int step = 0; step < 4; ++step) {
        const QDateTime before = start.addMSecs(-1).toTimeZone(zone);
        if (before.date() != day)
            break;
        const QDateTime earlier = before.addMSecs(-qint64(before.time().msecsSinceStartOfDay())).toTimeZone(zone);
        // Keeps the start when the step did not go back or left the day, as subtracting a
        // wall-clock time can do across a clock change.
        if (earlier >= start || earlier.date() != day)
            break;
        start = earlier;
    }
    return start;
}

// First instant of a local day. A day that a zone skipped entirely (Samoa's
// 30 December 2011) has none; it starts, and ends, where the next day starts, so
// day boundaries never run backwards.
Date startOfDay(QDate day, const QTimeZone &zone)
{
    QDateTime start = day.startOfDay(zone);
    for (int skipped = 0; !start.isValid() && skipped < 7; ++skipped) {
        // day moves along with start, because firstMidnight compares against the date that start
        // belongs to.
        day = day.addDays(1);
        start = day.startOfDay(zone);
    }
    return Date::fromDateTime(start.isValid() ? firstMidnight(start, day, zone) : start);
}

QDate firstDayOfPeriod(TimeRange range, int offset, Date now, const QTimeZone &zone)
{
    // Today is part of the period. For a range of 7 days, offset 0 begins 6 days ago and offset 1
    // begins 13 days ago, ending the day before offset 0 begins. Widening to qint64 keeps the
    // product from overflowing int.
    return localDate(now, zone).addDays(1 - (qint64(offset) + 1) * TimeRanges::days(range));
}

QDate firstDayOfMonth(Date now, const QTimeZone &zone)
{
    const QDate today = localDate(now, zone);
    return QDate(today.year(), today.month(), 1);
}

void add(Totals &totals, const UsageBucket &bucket)
{
    totals.add(bucket);
}

Totals totalsBetween(const QList<UsageBucket> &buckets, Date from, Date to)
{
    Tally::Span span(from, to);
    for (const UsageBucket &bucket : buckets)
        span.add(bucket);
    return span.totals();
}

// One point per local day from `firstDay` on, dated the day's first instant,
// summing the buckets from that instant up to `end`.
QList<DayPoint> perDay(const QList<UsageBucket> &buckets, QDate firstDay, qsizetype dayCount, Date end,
                       const QTimeZone &zone)
{
    Tally::Days days(DaySpans(firstDay, dayCount, zone), end);
    for (const UsageBucket &bucket : buckets)
        days.add(bucket);
    return days.points();
}

// The distinct values of one text field, deduplicated and ordered by their
// canonically composed form, so "é" written precomposed or decomposed is one name.
// The first spelling met in the list is the one returned.
QStringList sortedDistinct(const QList<UsageBucket> &buckets, QString UsageBucket::*field, bool dropEmpty)
{
    // Sorts out identical spellings first, so the costlier normalization runs once per spelling
    // and not once per bucket.
    TextIndex<8> distinct;
    for (const UsageBucket &bucket : buckets)
        distinct.indexOf(bucket.*field);

    struct Entry
    {
        QString composed;
        QString text;
    };
    QList<Entry> entries;
    QSet<QString> composedSeen;
    for (const QString &text : distinct.texts()) {
        if (dropEmpty && text.isEmpty())
            continue;
        QString composed = text.normalized(QString::NormalizationForm_C);
        if (composedSeen.contains(composed))
            continue;
        composedSeen.insert(composed);
        entries.append(Entry{std::move(composed), text});
    }
    // The composed forms are unique by now, so it does not matter that std::sort is not stable.
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return Analytics::codePointLess(a.composed, b.composed);
    });

    QStringList result;
    result.reserve(entries.size());
    for (const Entry &entry : std::as_const(entries))
        result.append(entry.text);
    return result;
}

} // namespace

DaySpans::DaySpans(QDate firstDay, qsizetype dayCount, const QTimeZone &zone)
{
    dayCount = std::max<qsizetype>(dayCount, 0);
    m_starts.reserve(dayCount + 1);
    // One boundary more than there are days, since a day ends where the next one starts. A day the
    // zone skipped gets two equal boundaries and so holds no instant.
    for (qsizetype i = 0; i <= dayCount; ++i)
        m_starts.append(startOfDay(firstDay.addDays(i), zone));
}

// The day is guessed from the distance to the first day and corrected against
// the real boundaries, which a daylight-saving change moves by an hour or so.
qsizetype DaySpans::indexOf(Date instant) const
{
    const qsizetype days = count();
    if (days <= 0 || instant < m_starts.first() || !(instant < m_starts.last()))
        return -1;
    const Date *start = m_starts.constData();
    // After a first day of 25 hours, an instant 24.5 hours in is guessed as day 1 and stepped back
    // to 0; after one of 23 hours, an instant 23.5 hours in is guessed as day 0 and stepped on to
    // 1. The range check above makes both loops stop inside the list, and min keeps start[day + 1]
    // valid.
    auto day = std::min(static_cast<qsizetype>(instant.secondsSince(start[0]) * (1.0 / 86400)), days - 1);
    while (instant < start[day])
        --day;
    while (!(instant < start[day + 1]))
        ++day;
    return day;
}

DaySpans DaySpans::mid(qsizetype first, qsizetype dayCount) const
{
    DaySpans days;
    // Takes the closing boundary along as well. QList::mid clips at the end of the list, so asking
    // for too many days gives fewer.
    days.m_starts = m_starts.mid(first, dayCount + 1);
    return days;
}

namespace Tally {

Period::Period(TimeRange range, Date now, const QTimeZone &zone)
    : m_currentStart(Analytics::rangeStart(range, 0, now, zone))
    , m_previousStart(Analytics::rangeStart(range, 1, now, zone))
    , m_now(now)
{
}

Days::Days(const DaySpans &days, Date end)
    : m_days(days), m_end(end)
{
    m_points.reserve(days.count());
    // The points are made up front, so a day without usage still appears, with zeros.
    for (qsizetype i = 0; i < days.count(); ++i)
        m_points.append(DayPoint{days.start(i), 0, 0});
}

Projects::Projects(Date start, Date end, const QList<AgentSession> &activeSessions)
    : m_start(start), m_end(end)
{
    for (const AgentSession &session : activeSessions)
        m_activeNames.insert(session.project());
}

void Projects::count(const UsageBucket &bucket)
{
    const qsizetype row = m_names.indexOf(bucket.project);
    // A name not met before gets the next free index, which equals the row count. This holds only
    // while m_names and m_rows grow together. The row keeps the agent of its first bucket.
    if (row == m_rows.size()) {
        m_rows.append(ProjectRow{bucket.project, QString(), bucket.agent, 0, 0, 0,
                                 m_activeNames.contains(bucket.project)});
    }
    ProjectRow &project = m_rows[row];
    project.tokens += Analytics::tokens(bucket);
    project.cost += bucket.cost;

    const qsizetype session = m_sessionIds.indexOf(bucket.sessionId);
    // Sessions are numbered in the same way; -1 means not yet counted for a row.
    if (session == m_lastRowOfSession.size())
        m_lastRowOfSession.append(-1);
    // A shortcut for runs of buckets from one session in one project, which then skip the set
    // lookup. The set is still needed: a session that goes from project A to B and back to A must
    // count once for each.
    if (m_lastRowOfSession[session] != row) {
        m_lastRowOfSession[session] = row;
        // The row fills the upper 32 bits and the session the lower 32, so pairs stay distinct
        // while both indexes fit in 32 bits.
        if (!m_rowSessions.contains(quint64(row) << 32 | quint64(session))) {
            m_rowSessions.insert(quint64(row) << 32 | quint64(session));
            ++project.sessions;
        }
    }
}

QList<ProjectRow> Projects::top(const QList<AgentSession> &sessions, int limit) const
{
    if (limit <= 0)
        return {};
    // Sorting and path filling work on a copy, because the order of m_rows has to keep matching
    // the indexes in m_names.
    QList<ProjectRow> rows = m_rows;
    QHash<QString, qsizetype> rowOf;
    for (qsizetype i = 0; i < rows.size(); ++i)
        rowOf.insert(rows[i].name, i);
    // Counts the rows still lacking a path, so the walk can stop early. The first session with a
    // non-empty cwd sets a project's path, so the order of the sessions matters.
    qsizetype withoutPath = rows.size();
    for (auto session = sessions.cbegin(); session != sessions.cend() && withoutPath > 0; ++session) {
        const auto found = rowOf.constFind(session->project());
        if (found != rowOf.cend() && rows[found.value()].path.isEmpty()) {
            rows[found.value()].path = session->cwd;
            if (!session->cwd.isEmpty())
                --withoutPath;
        }
    }

    // Must come after the paths are filled in, as rowOf holds positions from before the sort.
    // Projects of equal cost stay in the order they were first met.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ProjectRow &a, const ProjectRow &b) { return a.cost > b.cost; });
    // Without the test, resize() would pad a short list with blank rows.
    if (rows.size() > limit)
        rows.resize(limit);
    return rows;
}

} // namespace Tally

namespace Analytics {

QDate localDate(Date instant, const QTimeZone &zone)
{
    // The "::" is needed: the plain name would find this function again and recurse without end.
    return ::localDate(instant, zone);
}

Date startOfDay(QDate day, const QTimeZone &zone)
{
    return ::startOfDay(day, zone);
}

QList<DayPoint> perDay(const QList<UsageBucket> &buckets, QDate firstDay, qsizetype dayCount, Date end,
                       const QTimeZone &zone)
{
    return ::perDay(buckets, firstDay, dayCount, end, zone);
}

Date rangeStart(TimeRange range, int offset, Date now, const QTimeZone &zone)
{
    return startOfDay(firstDayOfPeriod(range, offset, now, zone), zone);
}

Totals totals(const QList<UsageBucket> &buckets)
{
    Totals sums;
    for (const UsageBucket &bucket : buckets)
        add(sums, bucket);
    return sums;
}

PeriodTotals totals(const QList<UsageBucket> &buckets, TimeRange range, Date now, const QTimeZone &zone)
{
    Tally::Period period(range, now, zone);
    for (const UsageBucket &bucket : buckets)
        period.add(bucket);
    return period.totals();
}

QList<DayPoint> daily(const QList<UsageBucket> &buckets, TimeRange range, Date now, const QTimeZone &zone)
{
    return perDay(buckets, firstDayOfPeriod(range, 0, now, zone), TimeRanges::days(range), now, zone);
}

QList<DayPoint> monthly(const QList<UsageBucket> &buckets, int count, Date now, const QTimeZone &zone)
{
    if (count <= 0)
        return {};
    const QDate thisMonth = firstDayOfMonth(now, zone);
    const QDate first = thisMonth.addMonths(-(count - 1));
    // Runs to the first of next month, days still ahead included, so the list holds exactly the
    // days that the loop below consumes.
    const QList<DayPoint> days = perDay(buckets, first, first.daysTo(thisMonth.addMonths(1)), now, zone);

    QList<DayPoint> months;
    months.reserve(count);
    qsizetype day = 0;
    for (int i = 0; i < count; ++i) {
        DayPoint month{days[day].date, 0, 0};
        // day runs on across the months: for three months ending in May it takes 31, 30 and 31
        // points, the 92 days from 1 March to 1 June.
        for (int d = first.addMonths(i).daysInMonth(); d > 0; --d, ++day) {
            month.tokens += days[day].tokens;
            month.cost += days[day].cost;
        }
        months.append(month);
    }
    return months;
}

Date monthStart(Date now, const QTimeZone &zone)
{
    return startOfDay(firstDayOfMonth(now, zone), zone);
}

Totals monthTotals(const QList<UsageBucket> &buckets, Date now, const QTimeZone &zone)
{
    return totalsBetween(buckets, monthStart(now, zone), now);
}

int daysInMonth(Date now, const QTimeZone &zone)
{
    return localDate(now, zone).daysInMonth();
}

double monthForecast(const QList<UsageBucket> &buckets, Date now, const QTimeZone &zone)
{
    return monthForecast(monthTotals(buckets, now, zone).cost, now, zone);
}

double monthForecast(double costSoFar, Date now, const QTimeZone &zone)
{
    // Today counts as a whole day: a cost of 30 on the 10th of a 30-day month forecasts 90.
    // QDate::day() is 0 for an invalid date, and max keeps that from becoming a division by zero.
    const int dayOfMonth = std::max(localDate(now, zone).day(), 1);
    return costSoFar / dayOfMonth * daysInMonth(now, zone);
}

qint64 sessionsThisMonth(const QList<AgentSession> &sessions, Date now, const QTimeZone &zone)
{
    const Date start = monthStart(now, zone);
    return std::count_if(sessions.cbegin(), sessions.cend(), [start](const AgentSession &session) {
        // A session begun in an earlier month counts too when it was updated in this one.
        return session.startedAt >= start || session.updatedAt >= start;
    });
}

QList<ProjectRow> topProjects(const QList<UsageBucket> &buckets, const QList<AgentSession> &sessions,
                              const QList<AgentSession> &activeSessions, TimeRange range, int limit,
                              Date now, const QTimeZone &zone)
{
    if (limit <= 0)
        return {};
    Tally::Projects projects(rangeStart(range, 0, now, zone), now, activeSessions);
    for (const UsageBucket &bucket : buckets)
        projects.add(bucket);
    return projects.top(sessions, limit);
}

QStringList models(const QList<UsageBucket> &buckets)
{
    // An empty model name stays in the list, whereas projects() drops empty names.
    return sortedDistinct(buckets, &UsageBucket::model, false);
}

QStringList projects(const QList<UsageBucket> &buckets)
{
    return sortedDistinct(buckets, &UsageBucket::project, true);
}

bool codePointLess(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x == y)
            continue;
        // Surrogates (U+D800..U+DFFF) encode U+10000 and above, so they must sort
        // after U+E000..U+FFFF; lift them past that block before comparing.
        if (x >= 0xD800 && y >= 0xD800) {
            // U+E000 to U+FFFF move down to D800 to F7FF and surrogates up to F800 to FFFF. So
            // U+FF5E (now F75E) sorts before U+1F600, whose first unit D83D becomes F83D.
            const auto lift = [](char16_t unit) { return unit >= 0xE000 ? unit - 0x800 : unit + 0x2000; };
            return lift(x) < lift(y);
        }
        return x < y;
    }
    // With no difference in the common part, the shorter text comes first; equal texts give false,
    // as std::sort requires.
    return a.size() < b.size();
}

} // namespace Analytics
