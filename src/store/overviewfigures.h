#pragma once

#include "core/activityitem.h"
#include "core/agentsession.h"
#include "core/appsettings.h"
#include "core/date.h"
#include "core/usagebucket.h"
#include "store/analytics.h"
#include "store/figurerules.h"
#include "store/limitwindows.h"
#include "store/timerange.h"

#include <QDate>
#include <QLocale>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <array>
#include <optional>

// The figures of the overview page: month tiles, the range metrics, the token
// growth series and axis, the token mix, the rhythm grid and calendar, the top
// projects, the recent feed and the live sessions. Pure functions over the
// store's arrays with one `now` and one zone per call, like Analytics.
namespace OverviewFigures {

// --- shared number rules

using FigureRules::cacheHitRate;
using FigureRules::changePercent;
using FigureRules::integerOf;
using FigureRules::percentText;

// Distinct session ids among the buckets whose hour lies in [from, to).
qint64 distinctSessions(const QList<UsageBucket> &buckets, Date from, Date to);

// --- month tiles

// The start of the last day of the month that holds now, by date arithmetic.
Date monthEnd(Date now, const QTimeZone &zone);

struct Tile
{
    QString value;
    QString sub;
    double progress = 0;
    std::optional<double> marker;
    QString left;
    QString right;
};

struct Tiles
{
    Tile spend;
    Tile tokens;
    Tile sessions;
    Tile claudeFiveHour;
};

struct MonthInputs
{
    Totals month;
    qint64 sessionsThisMonth = 0;
    double fiveHourPercent = 0;
    Date now;
};

Tiles tiles(const MonthInputs &inputs, const AppSettings &settings, const QTimeZone &zone);

// How a limit reads at a share of it used (0..1): fine below 55 %, then
// warming at 55, 70 and 80 %, critical from 90 %.
enum class LimitLevel { fine, warming, warm, hot, critical };
LimitLevel limitLevel(double used);

// --- range metrics

struct Metric
{
    QString value;
    std::optional<double> delta;
    QString sub;
    QString spokenDelta; // the delta in words: "down 19% against the previous 4 weeks"
};

struct Metrics
{
    Metric tokens;
    Metric cacheHit;
    Metric sessions;
    Metric avgCost;
    Metric forecast;
};

// "last 7 days", "last 4 weeks", "last 3 months", "last 6 months", "last 12 months".
QString rangePhrase(TimeRange range);

// Distinct session ids of the current period and of the one before it.
struct PeriodSessions
{
    qint64 current = 0;
    qint64 previous = 0;
};

Metrics metrics(const QList<UsageBucket> &buckets, const QList<AgentSession> &sessions, TimeRange range,
                double monthForecast, Date now, const QTimeZone &zone);
// The same from the period's sums and session counts.
Metrics metrics(const PeriodTotals &period, const PeriodSessions &periodSessions, const QList<AgentSession> &sessions,
                TimeRange range, double monthForecast);

// --- token growth

// Chunks of seven points summed, each dated by its first point.
QList<DayPoint> weekly(const QList<DayPoint> &points);
// The chart's series: weekly for 1Y, else daily.
QList<DayPoint> growthSeries(const QList<UsageBucket> &buckets, TimeRange range, Date now, const QTimeZone &zone);

struct Axis
{
    double top = 1;        // the largest tick, at or above the series maximum
    QList<double> ticks;   // from 0 up, evenly spaced
    QStringList labels;    // one per tick, never two alike
};
// About six whole-number ticks from 0 to at least maxValue; cost labels are "$"
// and the whole part, token labels compact.
Axis valueAxis(double maxValue, bool cost);
// The index of the point whose x is nearest to x (the earlier one on a tie);
// none for an empty list.
std::optional<qsizetype> nearest(const QList<double> &xs, double x);

// --- token mix

struct ClassCosts
{
    double input = 0;
    double output = 0;
    double cacheRead = 0;
    double cacheWrite = 0;
};
// Each class priced per bucket by its model's rate; each model's rate is looked
// up once.
ClassCosts classCosts(const QList<UsageBucket> &buckets, Date from, Date to);
// "last 7 days" … "last year".
QString mixPeriodWords(TimeRange range);

// --- rhythm and calendar

// 0 to 5 on a square-root scale against the busiest value.
int level(qint64 value, qint64 max);
// "12a", "1a" … "12p", "11p".
QString hourLabel(int hour);
// The rows' weekday names, Monday first, abbreviated in the locale ("Mon",
// "Mo."); narrow ones ("Mo", "M") are the locale's shorter forms.
enum class WeekdayWidth { abbreviated, shorter, narrow };
QStringList weekdayLabels(const QLocale &locale = QLocale(), WeekdayWidth width = WeekdayWidth::abbreviated);
// Row (Monday 0 … Sunday 6) and column (hour 0 … 23) of an instant in the zone.
std::pair<int, int> hourOfWeekCell(Date instant, const QTimeZone &zone);

struct HourOfWeek
{
    std::array<std::array<qint64, 24>, 7> totals{};
    qint64 max = 0;
};
HourOfWeek hourOfWeek(const QList<UsageBucket> &buckets, Date from, Date to, const QTimeZone &zone);

struct Streaks
{
    int current = 0;
    int best = 0;
    int active = 0;
};
// Over per-day points (perDay): a day that lasts no time (skipped by the zone)
// neither counts nor breaks a run. The last point is today.
Streaks streaks(const QList<DayPoint> &days);

struct Calendar
{
    QDate firstDay;          // the Monday 25 weeks before this week's Monday
    QDate today;
    QList<DayPoint> days;    // firstDay … today
    qint64 max = 0;
    Streaks streaks;
};
Calendar calendar(const QList<UsageBucket> &buckets, Date now, const QTimeZone &zone);

// --- top projects, recent feed, live now

// "—" for no path, "~…" inside home, else the path unchanged.
QString shownFolder(const QString &path, const QString &home);
// The rows whose name contains the search text (case-insensitive); all when it is empty.
QList<ProjectRow> searched(const QList<ProjectRow> &rows, const QString &search);

// The feed topped up from the first ten sessions while it holds five or fewer.
QList<ActivityItem> recentFeed(const QList<ActivityItem> &activity, const QList<AgentSession> &sessions);

struct Live
{
    QList<AgentSession> rows; // the five newest
    int total = 0;
    int working = 0;
    int needsYou = 0;
    int idle = 0;
    QString badge;            // "working/total"
};
Live live(const QList<AgentSession> &activeSessions);

// --- one recompute of the page

// Every figure of the page that sums buckets, from one walk over them; each
// equals what its own function above gives for the same range, now and zone.
struct PageUsage
{
    Totals month;                  // Analytics::monthTotals
    PeriodTotals period;           // Analytics::totals over the range
    PeriodSessions sessions;       // of the same two periods
    HourOfWeek hourOfWeek;         // of the last four weeks
    Calendar calendar;
    QList<DayPoint> growth;        // growthSeries
    ClassCosts classCosts;         // of the current period
    QList<ProjectRow> topProjects; // Analytics::topProjects with projectLimit rows
    LimitWindows::FiveHourTally claudeFiveHour; // every bucket, for the five-hour gauge
};
PageUsage pageUsage(const QList<UsageBucket> &buckets, const QList<AgentSession> &sessions,
                    const QList<AgentSession> &activeSessions, TimeRange range, int projectLimit, Date now,
                    const QTimeZone &zone);

} // namespace OverviewFigures
