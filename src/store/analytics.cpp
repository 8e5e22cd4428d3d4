#include "store/analytics.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

QDate localDate(Date instant, const QTimeZone &zone)
{
    const auto msecs = static_cast<qint64>(std::floor(instant.unix() * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(msecs, zone).date();
}

Date startOfDay(QDate day, const QTimeZone &zone)
{
    return Date::fromDateTime(day.startOfDay(zone));
}

QDate firstDayOfPeriod(TimeRange range, int offset, Date now, const QTimeZone &zone)
{
    return localDate(now, zone).addDays(1 - qint64(offset + 1) * TimeRanges::days(range));
}

QDate firstDayOfMonth(Date now, const QTimeZone &zone)
{
    const QDate today = localDate(now, zone);
    return QDate(today.year(), today.month(), 1);
}

bool inPeriod(Date hour, Date from, Date to)
{
    return from <= hour && hour < to;
}

void add(Totals &totals, const UsageBucket &bucket)
{
    totals.input += bucket.input;
    totals.output += bucket.output;
    totals.cacheRead += bucket.cacheRead;
    totals.cacheWrite += bucket.cacheWrite;
    totals.cost += bucket.cost;
}

Totals totalsBetween(const QList<UsageBucket> &buckets, Date from, Date to)
{
    Totals sums;
    for (const UsageBucket &bucket : buckets) {
        if (inPeriod(bucket.hour, from, to))
            add(sums, bucket);
    }
    return sums;
}

// One point per interval [boundaries[i], boundaries[i + 1]), dated boundaries[i],
// summing the buckets that also lie before `end`. Boundaries ascend; the interval
// of a bucket is found by binary search, so a year of days costs ~9 comparisons.
QList<DayPoint> series(const QList<UsageBucket> &buckets, const QList<Date> &boundaries, Date end)
{
    QList<DayPoint> points;
    if (boundaries.size() < 2)
        return points;
    points.reserve(boundaries.size() - 1);
    for (qsizetype i = 0; i + 1 < boundaries.size(); ++i)
        points.append(DayPoint{boundaries[i], 0, 0});

    const Date from = boundaries.first();
    const Date to = std::min(end, boundaries.last());
    for (const UsageBucket &bucket : buckets) {
        if (!inPeriod(bucket.hour, from, to))
            continue;
        const auto next = std::upper_bound(boundaries.cbegin(), boundaries.cend(), bucket.hour);
        DayPoint &point = points[next - boundaries.cbegin() - 1];
        point.tokens += Analytics::tokens(bucket);
        point.cost += bucket.cost;
    }
    return points;
}

// The distinct values of one text field, deduplicated and ordered by their
// canonically composed form, so "é" written precomposed or decomposed is one name.
// The first spelling met in the list is the one returned.
QStringList sortedDistinct(const QList<UsageBucket> &buckets, QString UsageBucket::*field, bool dropEmpty)
{
    QSet<QString> seen;
    QStringList firstSeen;
    const QString *previous = nullptr;
    for (const UsageBucket &bucket : buckets) {
        const QString &value = bucket.*field;
        // Neighbouring buckets usually share a name; skip the hash then.
        if (previous && *previous == value)
            continue;
        previous = &value;
        if (dropEmpty && value.isEmpty())
            continue;
        if (!seen.contains(value)) {
            seen.insert(value);
            firstSeen.append(value);
        }
    }

    struct Entry
    {
        QString composed;
        QString text;
    };
    QList<Entry> entries;
    QSet<QString> composedSeen;
    for (const QString &text : std::as_const(firstSeen)) {
        QString composed = text.normalized(QString::NormalizationForm_C);
        if (composedSeen.contains(composed))
            continue;
        composedSeen.insert(composed);
        entries.append(Entry{std::move(composed), text});
    }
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

namespace Analytics {

qint64 tokens(const UsageBucket &bucket)
{
    return bucket.input + bucket.output + bucket.cacheRead + bucket.cacheWrite;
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
    const Date currentStart = rangeStart(range, 0, now, zone);
    const Date previousStart = rangeStart(range, 1, now, zone);
    PeriodTotals result;
    for (const UsageBucket &bucket : buckets) {
        if (inPeriod(bucket.hour, currentStart, now))
            add(result.current, bucket);
        else if (inPeriod(bucket.hour, previousStart, currentStart))
            add(result.previous, bucket);
    }
    return result;
}

QList<DayPoint> daily(const QList<UsageBucket> &buckets, TimeRange range, Date now, const QTimeZone &zone)
{
    const QDate first = firstDayOfPeriod(range, 0, now, zone);
    const int days = TimeRanges::days(range);
    QList<Date> boundaries;
    boundaries.reserve(days + 1);
    for (int i = 0; i <= days; ++i)
        boundaries.append(startOfDay(first.addDays(i), zone));
    return series(buckets, boundaries, now);
}

QList<DayPoint> monthly(const QList<UsageBucket> &buckets, int count, Date now, const QTimeZone &zone)
{
    if (count <= 0)
        return {};
    const QDate first = firstDayOfMonth(now, zone).addMonths(-(count - 1));
    QList<Date> boundaries;
    boundaries.reserve(count + 1);
    for (int i = 0; i <= count; ++i)
        boundaries.append(startOfDay(first.addMonths(i), zone));
    return series(buckets, boundaries, now);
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
    const int dayOfMonth = std::max(localDate(now, zone).day(), 1);
    return monthTotals(buckets, now, zone).cost / dayOfMonth * daysInMonth(now, zone);
}

qint64 sessionsThisMonth(const QList<AgentSession> &sessions, Date now, const QTimeZone &zone)
{
    const Date start = monthStart(now, zone);
    return std::count_if(sessions.cbegin(), sessions.cend(), [start](const AgentSession &session) {
        return session.startedAt >= start || session.updatedAt >= start;
    });
}

QList<ProjectRow> topProjects(const QList<UsageBucket> &buckets, const QList<AgentSession> &sessions,
                              const QList<AgentSession> &activeSessions, TimeRange range, int limit,
                              Date now, const QTimeZone &zone)
{
    if (limit <= 0)
        return {};

    const Date start = rangeStart(range, 0, now, zone);

    QSet<QString> activeNames;
    for (const AgentSession &session : activeSessions)
        activeNames.insert(session.project());

    struct SessionIds
    {
        QSet<QString> ids;
        const QString *last = nullptr;
    };
    QList<ProjectRow> rows;
    QList<SessionIds> rowSessions;
    QHash<QString, qsizetype> rowOf;
    const QString *lastProject = nullptr;
    qsizetype lastRow = -1;

    for (const UsageBucket &bucket : buckets) {
        if (!inPeriod(bucket.hour, start, now) || bucket.project.isEmpty())
            continue;
        // Buckets come grouped by session, so the project rarely changes between
        // neighbours; only a change costs a hash lookup.
        if (!lastProject || *lastProject != bucket.project) {
            auto found = rowOf.constFind(bucket.project);
            if (found == rowOf.cend()) {
                found = rowOf.insert(bucket.project, rows.size());
                rows.append(ProjectRow{bucket.project, QString(), bucket.agent, 0, 0, 0,
                                       activeNames.contains(bucket.project)});
                rowSessions.append(SessionIds{});
            }
            lastRow = found.value();
            lastProject = &bucket.project;
        }
        ProjectRow &row = rows[lastRow];
        row.tokens += tokens(bucket);
        row.cost += bucket.cost;
        SessionIds &seen = rowSessions[lastRow];
        if (!seen.last || *seen.last != bucket.sessionId) {
            seen.ids.insert(bucket.sessionId);
            seen.last = &bucket.sessionId;
        }
    }

    for (const AgentSession &session : sessions) {
        const auto found = rowOf.constFind(session.project());
        if (found != rowOf.cend() && rows[found.value()].path.isEmpty())
            rows[found.value()].path = session.cwd;
    }
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i].sessions = rowSessions[i].ids.size();

    std::stable_sort(rows.begin(), rows.end(),
                     [](const ProjectRow &a, const ProjectRow &b) { return a.cost > b.cost; });
    if (rows.size() > limit)
        rows.resize(limit);
    return rows;
}

QStringList models(const QList<UsageBucket> &buckets)
{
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
            const auto lift = [](char16_t unit) { return unit >= 0xE000 ? unit - 0x800 : unit + 0x2000; };
            return lift(x) < lift(y);
        }
        return x < y;
    }
    return a.size() < b.size();
}

} // namespace Analytics
