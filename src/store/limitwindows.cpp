#include "store/limitwindows.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace {

constexpr double fiveHours = 5 * 3600;
constexpr double sevenDays = 7 * 86400;
constexpr int weeklyHistory = 8;

bool isClaude(const UsageBucket &bucket)
{
    return bucket.agent == AgentKind::claude;
}

double percentOf(double count, double limit)
{
    return std::min(count / limit * 100.0, 100.0);
}

} // namespace

namespace LimitWindows {

qint64 countedTokens(const UsageBucket &bucket)
{
    return bucket.input + bucket.output + bucket.cacheWrite;
}

LimitWindow claudeFiveHour(const QList<UsageBucket> &buckets, const AppSettings &settings, Date now)
{
    LimitWindow gauge{0, std::nullopt, QStringLiteral("5H"), true};

    // Window cuts depend only on the hours, and buckets of one hour always fall in
    // the same window, so summing per hour first and sorting the few thousand
    // distinct hours gives the same windows as sorting every bucket.
    QHash<double, qint64> perHour;
    for (const UsageBucket &bucket : buckets) {
        if (isClaude(bucket))
            perHour[bucket.hour.sinceReference] += countedTokens(bucket);
    }
    if (perHour.isEmpty())
        return gauge;

    QList<double> hours = perHour.keys();
    std::sort(hours.begin(), hours.end());

    double windowStart = hours.first();
    qint64 windowCount = 0;
    std::optional<qint64> earlierPeak;
    for (double hour : std::as_const(hours)) {
        if (hour >= windowStart + fiveHours) {
            earlierPeak = std::max(earlierPeak.value_or(windowCount), windowCount);
            windowStart = hour;
            windowCount = 0;
        }
        windowCount += perHour.value(hour);
    }

    const Date windowEnd = Date::fromReference(windowStart + fiveHours);
    if (!(now < windowEnd))
        return gauge;

    const double limit = settings.claudeFiveHourTokenLimit > 0
        ? settings.claudeFiveHourTokenLimit
        : double(std::max<qint64>(earlierPeak.value_or(windowCount), 1));
    gauge.percent = percentOf(double(windowCount), limit);
    gauge.resetsAt = windowEnd;
    return gauge;
}

LimitWindow claudeWeekly(const QList<UsageBucket> &buckets, const AppSettings &settings, Date now)
{
    // ends[k] is the end of window k: window 0 is the current seven days, windows
    // 1..8 the contiguous weeks before it.
    std::array<Date, weeklyHistory + 2> ends;
    for (int k = 0; k < int(ends.size()); ++k)
        ends[k] = now.addSeconds(-k * sevenDays);

    std::array<qint64, weeklyHistory + 1> sums{};
    for (const UsageBucket &bucket : buckets) {
        if (!isClaude(bucket) || !(bucket.hour < ends[0]) || bucket.hour < ends.back())
            continue;
        int k = 0;
        while (bucket.hour < ends[k + 1])
            ++k;
        sums[k] += countedTokens(bucket);
    }

    const qint64 current = sums[0];
    const double limit = settings.claudeWeeklyTokenLimit > 0
        ? settings.claudeWeeklyTokenLimit
        : double(std::max<qint64>({current, *std::max_element(sums.cbegin() + 1, sums.cend()), 1}));
    return LimitWindow{percentOf(double(current), limit), std::nullopt, QStringLiteral("7D"), true};
}

QString codexLabel(qint64 windowMinutes)
{
    if (windowMinutes >= 600)
        return QString::number(std::max<qint64>(windowMinutes / 1440, 1)) + u'D';
    return QString::number(std::max<qint64>(windowMinutes / 60, 1)) + u'H';
}

QList<LimitWindow> codexWindows(const std::optional<RateLimits> &limits)
{
    QList<LimitWindow> windows;
    if (!limits)
        return windows;
    for (const std::optional<RateWindow> &window : {limits->primary, limits->secondary}) {
        if (window)
            windows.append(LimitWindow{window->usedPercent, window->resetsAt, codexLabel(window->windowMinutes), false});
    }
    return windows;
}

} // namespace LimitWindows
