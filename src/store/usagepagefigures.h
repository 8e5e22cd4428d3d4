#pragma once

#include "core/agentsession.h"
#include "core/appsettings.h"
#include "core/date.h"
#include "core/permissionrequest.h"
#include "core/usagebucket.h"
#include "store/analytics.h"
#include "store/figurerules.h"
#include "store/limitwindows.h"
#include "store/timerange.h"

#include <QList>
#include <QLocale>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTimeZone>

// The figures of the usage page: the four spark cards, the monthly spend bars
// and the attention card. Pure functions over values the page takes from the
// store once per recompute (one `now`, one zone), like Analytics.
namespace UsagePageFigures {

// --- changes against the previous period

// The spend's change: FigureRules::changeOrZero.
using FigureRules::changeOrZero;
// The same over token totals, the difference taken on whole numbers; 0 when
// the previous total is below one token.
double tokenChange(qint64 previous, qint64 current);

// --- spark cards

struct Peak
{
    qsizetype index = 0; // position in the daily series; 0 without days
    double cost = 0;
};
// The costliest day: a later day replaces the peak only when strictly
// costlier, so the earliest of equal days wins and a period without spend
// peaks on its first day.
Peak peakDay(const QList<DayPoint> &daily);

struct Halves
{
    double first = 0;
    double second = 0;
};
// Costs of the first and of the last ⌊n ÷ 2⌋ days; the middle day of an odd
// period belongs to neither.
Halves halves(const QList<DayPoint> &daily);

// The cache hit rate of each week from start (week 0 is its first seven days)
// that has a bucket before now, in week order; weeks without buckets give no
// value.
QList<double> weeklyCacheRates(const QList<UsageBucket> &buckets, Date start, Date now);

// The last `count` values (all of them when there are fewer).
QList<double> lastValues(const QList<double> &values, qsizetype count);

struct Spark
{
    QString value;
    double delta = 0;
    QString note;
    QList<double> series;
    QString spokenDelta;    // "up 12% against the previous 6 months"
    QString summary;        // the sparkline's: "Spend per day, last 6 months: highest …"
};

struct Sparks
{
    Spark spend;
    Spark peak;
    Spark cacheHit;
    Spark tokens;
};

struct SparkInputs
{
    QList<DayPoint> daily;      // Analytics::daily of the range
    PeriodTotals totals;        // Analytics::totals of the range
    QList<double> weeklyRates;  // weeklyCacheRates from the range's start
    TimeRange range = TimeRange::m6;
};

Sparks sparks(const SparkInputs &inputs, const QTimeZone &zone, const QLocale &locale = QLocale());

// Where a sparkline's points go in a box of `size`, origin top left: x spread
// evenly over the width, y on the domain [min(0, lowest), highest]. A series
// whose domain is empty (all zeros) lies flat along the bottom, and a single
// point is drawn flat across the whole width; nothing divides by zero and
// non-finite values count as 0.
QList<QPointF> sparkPoints(const QList<double> &series, const QSizeF &size);

// --- monthly spend bars

// Months shown for a range: 3 for 7D, 4W and 3M, 6 for 6M, 12 for 1Y.
int monthCount(TimeRange range);

// The axis top for a highest monthly cost x: 1, 1.2, 1.5, 2, 2.5, 3, 4, 5, 6,
// 8 or 10 times the power of ten at or below max(1, x), the first that is at
// least 1.05 × max(1, x). A non-finite x counts as 0. The power of ten is
// found by multiplying, not by log10, so an exact power is never one low.
double niceCeil(double x);

// The six axis labels from the top down: "$" and i × top ÷ 5 truncated toward
// zero for i = 5 … 0, digits without grouping ("$5000"). When whole dollars
// would repeat (a step below $1), every label shows cents ("$1.20", "$0.96").
QStringList axisLabels(double axisTop);

// "Jul 01, 2025 - Dec 31, 2025" in en_US: the first point's date and the last
// day of the last point's month, each as abbreviated month, two-digit day and
// year. Empty for no points.
QString rangeLabel(const QList<DayPoint> &points, const QTimeZone &zone, const QLocale &locale = QLocale());

struct Bars
{
    QList<DayPoint> points;
    double total = 0;
    double delta = 0;
    double axisTop = 1.2;
    QString totalText;
    QString vsText;          // "vs previous 6 months"
    QString spokenDelta;     // "up 12% against the previous 6 months"
    QString summary;         // "Spend per month, Jul 2025 to Dec 2025: highest …"
    QStringList barNames;    // "Dec 2025: $12.30", one per point
    QString rangeLabel;
    QStringList axisLabels;  // top down
    QStringList months;      // "Jan", one per point
    QStringList tipMonths;   // "Jan 2025"
    QStringList tipCosts;    // currency of each month
};

// monthly: Analytics::monthly with monthCount(range) months; totals: the
// range's period totals (the badge compares whole-day periods).
Bars bars(const QList<DayPoint> &monthly, const PeriodTotals &totals, const QTimeZone &zone,
          const QLocale &locale = QLocale());

// A bar's height in a plot of the given height: its share of the axis top,
// at least a 6-unit stub.
double barHeight(double cost, double axisTop, double plotHeight);

// --- attention card

// "5m ago", "3h ago"; "just now" under a minute (never "now ago").
QString agoText(Date date, Date now);

struct AttentionRow
{
    enum class Kind { permission, fiveHour, codex, waiting, allClear };
    Kind kind = Kind::allClear;
    QString id;      // prompt id, Codex window position, session id; empty for the others
    QString title;
    QString detail;
    QString tag;
};

struct AttentionInputs
{
    QList<PermissionRequest> permissions;
    LimitWindow fiveHour;
    QList<LimitWindow> codexWindows;
    QList<AgentSession> sessions;
    AppSettings settings;
    double monthForecast = 0;
    Date now;
};

struct Attention
{
    int alerts = 0;
    QString trailing;        // "0 alerts", "1 alert", "2 alerts"
    QString forecast;        // currency of the month's projection
    QString forecastNote;    // "Projected spend this month · budget $200.00"
    QList<AttentionRow> rows;
    bool reviewPermissions = false;
    QString buttonText;
    // When the clock next changes what the card shows: an age step of a row,
    // or the five-hour window's reset.
    std::optional<Date> nextChange;
};

// Prompts count as alerts, and so do the five-hour window and each Codex
// window at or above the warning percent; waiting sessions (needs you, or
// idle and live) fill the places that fewer than three alerts leave.
Attention attention(const AttentionInputs &inputs, const QTimeZone &zone, const QLocale &locale = QLocale());

} // namespace UsagePageFigures
