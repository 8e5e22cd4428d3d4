/*
 * Works out the rate-limit gauges. For the Claude five-hour gauge, add() sums counted tokens per
 * hour, in a table where it can and in a loose list otherwise; gauge() then cuts the sorted hours
 * into windows and measures the last against the configured limit or an earlier peak. The weekly
 * gauge sums buckets into seven-day windows counted back from now. Codex gauges are taken from the
 * reported values, held to what can be shown.
 */
#include "store/limitwindows.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double fiveHours = 5 * 3600;
constexpr double sevenDays = 7 * 86400;
constexpr int weeklyHistory = 8;
// A reset further ahead is not a time Codex meant.
constexpr double kLongestResetAhead = 365 * 86400.0;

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
    FiveHourTally tally;
    for (const UsageBucket &bucket : buckets)
        tally.add(bucket);
    return tally.gauge(settings, now);
}

// Makes room for the hour numbered slot, or returns false when the table would grow past its
// limit. With one hour tabled at 100, slot 101 resizes the table to 66 hours, 100 to 165; slot 99
// then moves the base down to 33.
bool FiveHourTally::place(qint64 slot)
{
    // A span of more hours than this is no history of one person: such hours
    // are sorted instead of tabled.
    constexpr qint64 tableLimit = 24 * 366 * 20;
    if (m_hours.empty()) {
        m_base = slot;
        m_hours.resize(1);
        return true;
    }
    const qint64 end = m_base + qint64(m_hours.size());
    if (slot >= m_base && slot < end)
        return true;
    const qint64 first = std::min(slot, m_base), last = std::max(slot + 1, end);
    if (last - first > tableLimit)
        return false;
    // Grown by at least its own size, so adding costs constant time on average.
    const qint64 room = std::max<qint64>(qint64(m_hours.size()), 64);
    if (slot < m_base) {
        // Spare room below the slot keeps inserts at the front rare; the other bound stops that
        // room from pushing the table past its limit.
        const qint64 newBase = std::max(slot - room, end - tableLimit);
        m_hours.insert(m_hours.begin(), size_t(m_base - newBase), Hour{});
        m_base = newBase;
    } else {
        m_hours.resize(size_t(std::min(slot + 1 + room, m_base + tableLimit) - m_base));
    }
    return true;
}

void FiveHourTally::add(const UsageBucket &bucket)
{
    if (!isClaude(bucket))
        return;
    const double hour = bucket.hour.sinceReference;
    const qint64 tokens = countedTokens(bucket);
    const double slot = std::floor(hour / 3600);
    // The order matters: the size is checked before the cast to qint64, which is undefined for a
    // double out of range, and place() comes last because it changes the table.
    if (slot * 3600 != hour || std::abs(slot) > 1e12 || !place(qint64(slot))) {
        m_loose.push_back({hour, tokens});
        return;
    }
    Hour &entry = m_hours[size_t(qint64(slot) - m_base)];
    entry.tokens += tokens;
    // Set even for 0 tokens, since such a bucket can still start a window.
    entry.used = true;
}

LimitWindow FiveHourTally::gauge(const AppSettings &settings, Date now) const
{
    LimitWindow gauge{0, std::nullopt, QStringLiteral("5H"), true};

    // Counted tokens summed per distinct hour, earliest first. Window cuts
    // depend only on the hours, and buckets of one hour always share a window.
    std::vector<Loose> hours;
    for (size_t i = 0; i < m_hours.size(); ++i) {
        if (m_hours[i].used)
            hours.push_back({double(m_base + qint64(i)) * 3600, m_hours[i].tokens});
    }
    if (!m_loose.empty()) {
        hours.insert(hours.end(), m_loose.cbegin(), m_loose.cend());
        std::stable_sort(hours.begin(), hours.end(), [](const Loose &a, const Loose &b) { return a.hour < b.hour; });
        std::vector<Loose> merged;
        for (const Loose &entry : hours) {
            if (!merged.empty() && merged.back().hour == entry.hour)
                merged.back().tokens += entry.tokens;
            else
                merged.push_back(entry);
        }
        hours = std::move(merged);
    }
    if (hours.empty())
        return gauge;

    double windowStart = hours.front().hour;
    qint64 windowCount = 0;
    std::optional<qint64> earlierPeak;
    // Hours 0, 3, 5 and 12 give windows starting at 0, 5 and 12: hour 5 lies at the end of the
    // first and opens the next. A window enters earlierPeak when the next one starts, so the last
    // is left out.
    for (const Loose &entry : hours) {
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

    // Without an earlier window the open one is its own limit and reads 100 % once it has counted
    // tokens; the 1 avoids a division by zero. Against an earlier peak of 400, 100 tokens read 25
    // %.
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
        // Stops at k = 8 at the latest, as hours before ends.back() were skipped. An hour 8 days
        // back goes to sums[1]; one exactly 7 days back stays in sums[0].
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
    // Division drops the remainder: 2000 minutes read 1D, and 600 to 1439 are raised to 1D.
    if (windowMinutes >= 600)
        return QString::number(std::max<qint64>(windowMinutes / 1440, 1)) + u'D';
    return QString::number(std::max<qint64>(windowMinutes / 60, 1)) + u'H';
}

QList<LimitWindow> codexWindows(const std::optional<RateLimits> &limits, Date now)
{
    QList<LimitWindow> windows;
    if (!limits)
        return windows;
    // Drops just the reset time; the window keeps its percent and label. A reset already past is
    // still passed on.
    const auto shownReset = [now](std::optional<Date> reset) -> std::optional<Date> {
        if (reset && reset->unix() >= 0 && reset->secondsSince(now) <= kLongestResetAhead)
            return reset;
        return std::nullopt;
    };
    for (const std::optional<RateWindow> &window : {limits->primary, limits->secondary}) {
        if (window)
            windows.append(LimitWindow{shownPercent(window->usedPercent), shownReset(window->resetsAt),
                                       codexLabel(window->windowMinutes), false});
    }
    return windows;
}

double gaugeFill(double share)
{
    return std::isnan(share) ? kMinimumFill : std::clamp(share, kMinimumFill, 1.0);
}

} // namespace LimitWindows
