/*
 * Works out rates, changes and percentages in double, and settles division by zero and, for whole
 * numbers, NaN and overflow.
 */
#include "store/figurerules.h"

#include <algorithm>
#include <cmath>

namespace FigureRules {

namespace {
constexpr double kInt64Limit = 9.2e18; // just inside the 64-bit range
} // namespace

double cacheHitRate(const Totals &totals)
{
    // Converted before adding, so the sum cannot overflow an integer. 30 read, 60 input and 10
    // written give 30.
    const double base = double(totals.input) + double(totals.cacheRead) + double(totals.cacheWrite);
    return base > 0 ? double(totals.cacheRead) / base * 100 : 0;
}

double changePercent(double previous, double current)
{
    if (previous > 0)
        return (current - previous) / previous * 100;
    return current > 0 ? 100 : 0;
}

double changeOrZero(double previous, double current)
{
    return previous > 0 ? (current - previous) / previous * 100 : 0;
}

QString changeText(double value, const QString &suffix)
{
    const double magnitude = std::abs(value);
    // The format is chosen before rounding, so 9.96 prints as "10.0" and 10 as "10".
    return QString::asprintf(magnitude >= 10 ? "%.0f" : "%.1f", magnitude) + suffix;
}

qint64 integerOf(double value)
{
    if (std::isnan(value))
        return 0;
    // Clamped before the cast, because converting an out-of-range double to qint64 is undefined.
    return qint64(std::clamp(std::trunc(value), -kInt64Limit, kInt64Limit));
}

QString percentText(double progress)
{
    const double scaled = progress * 100;
    // NaN would pass through the clamp, so it is caught first.
    if (std::isnan(scaled))
        return QStringLiteral("0%");
    return QString::number(qint64(std::clamp(std::round(scaled), -kInt64Limit, kInt64Limit))) + u'%';
}

} // namespace FigureRules
