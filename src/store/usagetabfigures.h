#pragma once

#include "core/agentkind.h"
#include "core/date.h"
#include "core/usagebucket.h"
#include "store/analytics.h"

#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

// The period the notch's usage tab adds up: today, the seven calendar days
// ending today, or the current calendar month.
enum class UsagePeriod : quint8 { today, week, month };

namespace UsagePeriods {
// Today, Week, Month: the menu's order.
const QList<UsagePeriod> &allCases();
// "Today", "Week", "Month"; also the menu's titles.
QString rawValue(UsagePeriod period);
// Exactly one of the three raw values (case-sensitive), else no value.
std::optional<UsagePeriod> fromRawValue(QStringView text);
}

// What the usage tab's filter bar has chosen; none means all.
struct UsageFilters
{
    UsagePeriod period = UsagePeriod::month;
    std::optional<AgentKind> agent;
    std::optional<QString> model;   // raw model name, matched exactly
    std::optional<QString> project; // project name, matched exactly

    bool operator==(const UsageFilters &) const = default;
};

// One bar of the tab's chart: a day with at least one counted bucket.
struct UsageDay
{
    Date day;       // first instant of the local day; the bar's identity
    int index = 0;  // days since the period's first day
    double cost = 0;

    bool operator==(const UsageDay &) const = default;
};

// The activity box of the usage tab.
struct UsageTabFigures
{
    Totals totals;
    QList<UsageDay> daily; // days with buckets only, oldest first
    double forecast = 0;   // month: cost / day of month × days in month; else the cost
    int activeDays = 0;    // distinct local days among the counted buckets
    int spanDays = 1;      // 1, 7 or the days of the current month

    // First instant of the period: today's, six days before today's (calendar
    // days), or the month's.
    static Date periodStart(UsagePeriod period, Date now, const QTimeZone &zone);
    // The project filter's label: a name of 17 characters or more shows its
    // first 15 and "…".
    static QString projectLabel(const QString &project);

    // The buckets whose hour lies in [periodStart, now) and that pass the
    // filters, summed in one pass. Day boundaries are the zone's local
    // midnights, so a daylight-saving day is 23 or 25 hours long.
    static UsageTabFigures compute(const QList<UsageBucket> &buckets, const UsageFilters &filters, Date now,
                                   const QTimeZone &zone);
};
