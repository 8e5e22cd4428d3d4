#include "store/analytics.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

QDate localDate(Date instant, const QTimeZone &zone)
{
    const auto msecs = static_cast<qint64>(std::floor(instant.unix() * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(msecs, zone).date();
}

// Qt gives the later midnight of a day whose midnight happens twice (Havana's
// clocks go back from 01:00 to 00:00). Steps back to the earlier one while the
// instant before still falls on the same local date.
QDateTime firstMidnight(QDateTime start, QDate day, const QTimeZone &zone)
{
    for (int step = 0; step < 4; ++step) {
        const QDateTime before = start.addMSecs(-1).toTimeZone(zone);
        if (before.date() != day)
            break;
        const QDateTime earlier = before.addMSecs(-qint64(before.time().msecsSinceStartOfDay())).toTimeZone(zone);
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
        day = day.addDays(1);
        start = day.startOfDay(zone);
    }
    return Date::fromDateTime(start.isValid() ? firstMidnight(start, day, zone) : start);
}

QDate firstDayOfPeriod(TimeRange range, int offset, Date now, const QTimeZone &zone)
{
    return localDate(now, zone).addDays(1 - (qint64(offset) + 1) * TimeRanges::days(range));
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
    totals.add(bucket);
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

// One point per local day from `firstDay` on, dated the day's first instant,
// summing the buckets from that instant up to `end`.
QList<DayPoint> perDay(const QList<UsageBucket> &buckets, QDate firstDay, qsizetype dayCount, Date end,
                       const QTimeZone &zone)
{
    const DaySpans days(firstDay, dayCount, zone);
    QList<DayPoint> points;
    points.reserve(days.count());
    for (qsizetype i = 0; i < days.count(); ++i)
        points.append(DayPoint{days.start(i), 0, 0});
    DayPoint *point = points.data();
    for (const UsageBucket &bucket : buckets) {
        if (!(bucket.hour < end))
            continue;
        const qsizetype day = days.indexOf(bucket.hour);
        if (day < 0)
            continue;
        point[day].tokens += Analytics::tokens(bucket);
        point[day].cost += bucket.cost;
    }
    return points;
}

// Dense numbers for the texts of a field, in order of first appearance. Buckets
// mostly share the storage of their texts (one project or session string per
// transcript), so a small cache keyed by the storage address answers most lookups
// before the text is hashed. Texts are not modified while an index is in use.
template<int CacheBits>
class TextIndex
{
public:
    qsizetype indexOf(const QString &text)
    {
        // Fibonacci hashing spreads neighbouring heap addresses over the slots.
        const auto address = quint64(quintptr(text.constData()));
        Slot &slot = m_cache[(address * 0x9E3779B97F4A7C15ULL) >> (64 - CacheBits)];
        if (slot.data == text.constData() && slot.size == text.size())
            return slot.index;
        auto found = m_index.constFind(text);
        if (found == m_index.cend()) {
            found = m_index.insert(text, m_texts.size());
            m_texts.append(text);
        }
        slot = Slot{text.constData(), text.size(), found.value()};
        return found.value();
    }

    const QStringList &texts() const { return m_texts; }

private:
    struct Slot
    {
        const QChar *data = nullptr;
        qsizetype size = -1;
        qsizetype index = -1;
    };
    std::vector<Slot> m_cache = std::vector<Slot>(std::size_t(1) << CacheBits);
    QHash<QString, qsizetype> m_index;
    QStringList m_texts;
};

// The distinct values of one text field, deduplicated and ordered by their
// canonically composed form, so "é" written precomposed or decomposed is one name.
// The first spelling met in the list is the one returned.
QStringList sortedDistinct(const QList<UsageBucket> &buckets, QString UsageBucket::*field, bool dropEmpty)
{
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
    auto day = std::min(static_cast<qsizetype>(instant.secondsSince(start[0]) * (1.0 / 86400)), days - 1);
    while (instant < start[day])
        --day;
    while (!(instant < start[day + 1]))
        ++day;
    return day;
}

namespace Analytics {

QDate localDate(Date instant, const QTimeZone &zone)
{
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
    return perDay(buckets, firstDayOfPeriod(range, 0, now, zone), TimeRanges::days(range), now, zone);
}

QList<DayPoint> monthly(const QList<UsageBucket> &buckets, int count, Date now, const QTimeZone &zone)
{
    if (count <= 0)
        return {};
    const QDate thisMonth = firstDayOfMonth(now, zone);
    const QDate first = thisMonth.addMonths(-(count - 1));
    const QList<DayPoint> days = perDay(buckets, first, first.daysTo(thisMonth.addMonths(1)), now, zone);

    QList<DayPoint> months;
    months.reserve(count);
    qsizetype day = 0;
    for (int i = 0; i < count; ++i) {
        DayPoint month{days[day].date, 0, 0};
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
    const int dayOfMonth = std::max(localDate(now, zone).day(), 1);
    return costSoFar / dayOfMonth * daysInMonth(now, zone);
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

    // Row i belongs to project number i of `names`. A project's sessions are
    // counted as distinct (row, session number) pairs; a session nearly always
    // stays in one project, so the row it was last counted in settles most buckets.
    TextIndex<8> names;
    TextIndex<12> sessionIds;
    QList<ProjectRow> rows;
    QList<qsizetype> lastRowOfSession;
    QSet<quint64> rowSessions;

    for (const UsageBucket &bucket : buckets) {
        if (!inPeriod(bucket.hour, start, now) || bucket.project.isEmpty())
            continue;
        const qsizetype row = names.indexOf(bucket.project);
        if (row == rows.size()) {
            rows.append(ProjectRow{bucket.project, QString(), bucket.agent, 0, 0, 0,
                                   activeNames.contains(bucket.project)});
        }
        ProjectRow &project = rows[row];
        project.tokens += tokens(bucket);
        project.cost += bucket.cost;

        const qsizetype session = sessionIds.indexOf(bucket.sessionId);
        if (session == lastRowOfSession.size())
            lastRowOfSession.append(-1);
        if (lastRowOfSession[session] != row) {
            lastRowOfSession[session] = row;
            if (!rowSessions.contains(quint64(row) << 32 | quint64(session))) {
                rowSessions.insert(quint64(row) << 32 | quint64(session));
                ++project.sessions;
            }
        }
    }

    QHash<QString, qsizetype> rowOf;
    for (qsizetype i = 0; i < rows.size(); ++i)
        rowOf.insert(rows[i].name, i);
    qsizetype withoutPath = rows.size();
    for (auto session = sessions.cbegin(); session != sessions.cend() && withoutPath > 0; ++session) {
        const auto found = rowOf.constFind(session->project());
        if (found != rowOf.cend() && rows[found.value()].path.isEmpty()) {
            rows[found.value()].path = session->cwd;
            if (!session->cwd.isEmpty())
                --withoutPath;
        }
    }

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
