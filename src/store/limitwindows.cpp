#include "store/limitwindows.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double fiveHours = 5 * 3600;
constexpr double sevenDays = 7 * 86400;
constexpr int weeklyHistory = 8;

bool isClaude(const UsageBucket &bucket)
{
    return bucket.agent == AgentKind::claude;
}

struct HourTokens
{
    double hour; // Date::sinceReference
    qint64 tokens;
};

// Counted tokens of the Claude buckets summed per distinct hour, earliest first.
// Window cuts depend only on the hours, and buckets of one hour always share a
// window, so this gives the same windows as sorting every bucket. Bucket hours lie
// whole hours apart, so when they span no more than a few years they are summed in
// a flat table; anything else is sorted.
QList<HourTokens> countedPerHour(const QList<UsageBucket> &buckets)
{
    QList<HourTokens> result;
    double first = 0;
    double last = 0;
    bool any = false;
    for (const UsageBucket &bucket : buckets) {
        if (!isClaude(bucket))
            continue;
        const double hour = bucket.hour.sinceReference;
        first = any ? std::min(first, hour) : hour;
        last = any ? std::max(last, hour) : hour;
        any = true;
    }
    if (!any)
        return result;

    constexpr double tableLimit = 24 * 366 * 20;
    const double span = (last - first) / 3600;
    if (span < tableLimit) {
        QList<qint64> table(qsizetype(span) + 1, 0);
        QList<bool> used(table.size(), false);
        bool wholeHours = true;
        for (const UsageBucket &bucket : buckets) {
            if (!isClaude(bucket))
                continue;
            const double hour = bucket.hour.sinceReference;
            const auto slot = static_cast<qsizetype>((hour - first) / 3600);
            if (first + slot * 3600.0 != hour) {
                wholeHours = false;
                break;
            }
            table[slot] += LimitWindows::countedTokens(bucket);
            used[slot] = true;
        }
        if (wholeHours) {
            for (qsizetype slot = 0; slot < table.size(); ++slot) {
                if (used[slot])
                    result.append(HourTokens{first + slot * 3600.0, table[slot]});
            }
            return result;
        }
    }

    QList<HourTokens> claude;
    for (const UsageBucket &bucket : buckets) {
        if (isClaude(bucket))
            claude.append(HourTokens{bucket.hour.sinceReference, LimitWindows::countedTokens(bucket)});
    }
    std::stable_sort(claude.begin(), claude.end(),
                     [](const HourTokens &a, const HourTokens &b) { return a.hour < b.hour; });
    for (const HourTokens &entry : std::as_const(claude)) {
        if (!result.isEmpty() && result.last().hour == entry.hour)
            result.last().tokens += entry.tokens;
        else
            result.append(entry);
    }
    return result;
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

    const QList<HourTokens> hours = countedPerHour(buckets);
    if (hours.isEmpty())
        return gauge;

    double windowStart = hours.first().hour;
    qint64 windowCount = 0;
    std::optional<qint64> earlierPeak;
    for (const HourTokens &entry : hours) {
        if (entry.hour >= windowStart + fiveHours) {
            earlierPeak = std::max(earlierPeak.value_or(windowCount), windowCount);
            windowStart = entry.hour;
            windowCount = 0;
        }
        windowCount += entry.tokens;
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

double shownPercent(double reported)
{
    return std::isnan(reported) ? reported : std::clamp(reported, 0.0, 100.0);
}

QString codexLabel(qint64 windowMinutes)
{
    if (windowMinutes <= 0)
        return {};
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
            windows.append(LimitWindow{shownPercent(window->usedPercent), window->resetsAt,
                                       codexLabel(window->windowMinutes), false});
    }
    return windows;
}

double gaugeFill(double share)
{
    return std::isnan(share) ? kMinimumFill : std::clamp(share, kMinimumFill, 1.0);
}

} // namespace LimitWindows
