#pragma once

#include "core/appsettings.h"
#include "core/date.h"
#include "core/ratelimits.h"
#include "core/usagebucket.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

// One rate-limit gauge as the views draw it.
struct LimitWindow
{
    double percent = 0;            // share of the limit used, 0..100 (NaN when Codex reported no number)
    std::optional<Date> resetsAt;  // end of the window; none when no window is open or it rolls
    QString label;                 // "5H", "7D", or for Codex a whole number and "H" or "D" (empty: no length)
    bool estimated = false;        // true for the Claude gauges, which are worked out from the buckets
};

// The gauges of the agents' rate limits. Pure functions: the store passes its
// buckets, settings, newest Codex reading and the current time.
//
// Claude Code reports no limits, so its two gauges are estimated from the Claude
// buckets, counting input + output + cache write tokens (cache reads never count).
// A limit set in the settings (above 0) is used as given; otherwise the busiest
// earlier window stands in for the limit.
namespace LimitWindows {

// Tokens a Claude bucket adds to the estimated gauges.
qint64 countedTokens(const UsageBucket &bucket);

// Five-hour gauge. Claude bucket hours, earliest first, are cut into windows: a
// window starts at the first bucket hour at or after the end of the previous one
// and lasts 5 h. When the last window is still open at `now`, the gauge shows its
// count against the limit and resets at its end; otherwise 0 % without reset time.
LimitWindow claudeFiveHour(const QList<UsageBucket> &buckets, const AppSettings &settings, Date now);

// The five-hour gauge gathered bucket by bucket, so it can ride along a walk
// over the buckets that other figures make anyway: add every bucket (in any
// order), then read the gauge. The same as claudeFiveHour over those buckets.
class FiveHourTally
{
public:
    void add(const UsageBucket &bucket);
    LimitWindow gauge(const AppSettings &settings, Date now) const;

private:
    struct Hour
    {
        qint64 tokens = 0;
        bool used = false;
    };
    struct Loose
    {
        double hour; // Date::sinceReference
        qint64 tokens;
    };
    bool place(qint64 slot);

    // Counted tokens per whole hour, from the hour m_base on; it grows at
    // either end as buckets arrive. Hours that are not whole, or that would
    // stretch the table over decades, are kept aside and sorted at the end.
    std::vector<Hour> m_hours;
    qint64 m_base = 0;
    std::vector<Loose> m_loose;
};

// Seven-day gauge over the rolling window [now - 7 d, now); without a configured
// limit the busiest of it and the eight seven-day windows before it is the limit.
// It rolls, so it never has a reset time.
LimitWindow claudeWeekly(const QList<UsageBucket> &buckets, const AppSettings &settings, Date now);

// Codex's own windows, primary first, each only when reported; none without a
// reading. The record keeps what Codex wrote; here a percent is held to 0..100,
// and a reset time before 1970 or more than a year after `now` is not shown.
QList<LimitWindow> codexWindows(const std::optional<RateLimits> &limits, Date now);

// Share of a gauge's track that its fill covers: the given share held to
// [kMinimumFill, 1]; a share that is not a number shows the sliver.
constexpr double kMinimumFill = 0.02;
double gaugeFill(double share);

// A reported percent as shown: held to 0..100, NaN left as unknown.
double shownPercent(double reported);

// Label of a Codex window length: whole days ("1D", "7D") from 600 minutes on,
// else whole hours ("1H", "5H"); never below 1. A length of 0 or less has none.
QString codexLabel(qint64 windowMinutes);

} // namespace LimitWindows
