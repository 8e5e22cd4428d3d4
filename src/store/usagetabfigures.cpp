/*
 * Sums usage buckets into the figures of one period: totals, a daily cost series and a forecast.
 * The caller's `now` and zone fix the local date, firstDay turns that into the period's first day,
 * and compute builds its day spans from there. One pass over the buckets fills per-day arrays,
 * which then become the chart's days. periodStart uses the same firstDay, so both agree on where a
 * period begins.
 */
#include "store/usagetabfigures.h"

#include "core/textutil.h"

#include <QDate>

#include <algorithm>
#include <vector>

namespace UsagePeriods {

const QList<UsagePeriod> &allCases()
{
    static const QList<UsagePeriod> cases{UsagePeriod::today, UsagePeriod::week, UsagePeriod::month};
    return cases;
}

QString rawValue(UsagePeriod period)
{
    switch (period) {
    case UsagePeriod::today: return QStringLiteral("Today");
    case UsagePeriod::week: return QStringLiteral("Week");
    case UsagePeriod::month: return QStringLiteral("Month");
    }
    return {};
}

// Compares against rawValue instead of a second set of literals, so both directions stay in step.
std::optional<UsagePeriod> fromRawValue(QStringView text)
{
    for (UsagePeriod period : allCases()) {
        if (text == rawValue(period))
            return period;
    }
    return std::nullopt;
}

} // namespace UsagePeriods

namespace {

constexpr int kProjectLabelChars = 16;

QDate firstDay(UsagePeriod period, QDate today)
{
    switch (period) {
    case UsagePeriod::today: return today;
    // Six days back, because today is the seventh: on the 10th the week starts on the 4th.
    case UsagePeriod::week: return today.addDays(-6);
    case UsagePeriod::month: return QDate(today.year(), today.month(), 1);
    }
    return today;
}

bool passes(const UsageBucket &bucket, const UsageFilters &filters)
{
    return (!filters.agent || *filters.agent == bucket.agent) && (!filters.model || *filters.model == bucket.model)
           && (!filters.project || *filters.project == bucket.project);
}

} // namespace

QString UsageTabFigures::projectLabel(const QString &project)
{
    return TextUtil::truncated(project, kProjectLabelChars);
}

Date UsageTabFigures::periodStart(UsagePeriod period, Date now, const QTimeZone &zone)
{
    return Analytics::startOfDay(firstDay(period, Analytics::localDate(now, zone)), zone);
}

UsageTabFigures UsageTabFigures::compute(const QList<UsageBucket> &buckets, const UsageFilters &filters, Date now,
                        const QTimeZone &zone)
{
    const QDate today = Analytics::localDate(now, zone);
    const QDate first = firstDay(filters.period, today);
    // daysTo leaves out the last day, hence the added one: today alone gives 0 + 1 = 1 span.
    const DaySpans days(first, first.daysTo(today) + 1, zone);

    UsageTabFigures result;
    std::vector<double> cost(std::size_t(days.count()), 0.0);
    // Kept apart from the cost, so a day whose buckets cost nothing still counts as active and
    // gets its entry.
    std::vector<bool> used(std::size_t(days.count()), false);
    for (const UsageBucket &bucket : buckets) {
        // The last span covers all of today, so buckets from `now` onward have to be dropped here.
        if (!(bucket.hour < now))
            continue;
        const qsizetype day = days.indexOf(bucket.hour);
        if (day < 0 || !passes(bucket, filters))
            continue;
        result.totals.add(bucket);
        cost[std::size_t(day)] += bucket.cost;
        used[std::size_t(day)] = true;
    }

    for (qsizetype day = 0; day < days.count(); ++day) {
        if (used[std::size_t(day)])
            result.daily.append(UsageDay{days.start(day), int(day), cost[std::size_t(day)]});
    }
    result.activeDays = int(result.daily.size());
    switch (filters.period) {
    case UsagePeriod::today:
        result.spanDays = 1;
        result.forecast = result.totals.cost;
        break;
    case UsagePeriod::week:
        result.spanDays = 7;
        result.forecast = result.totals.cost;
        break;
    case UsagePeriod::month:
        result.spanDays = Analytics::daysInMonth(now, zone);
        // Only the month is projected; the other two periods already end today, so their forecast
        // is the cost so far.
        result.forecast = Analytics::monthForecast(result.totals.cost, now, zone);
        break;
    }
    return result;
}
