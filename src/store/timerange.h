#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The period a usage view looks at: the last N calendar days, today included.
// "3M" and "1Y" are fixed day counts (91 and 365), never calendar months or years.
enum class TimeRange : quint8 { d7, w4, m3, m6, y1 };

namespace TimeRanges {
// The five ranges in picker order: 7D, 4W, 3M, 6M, 1Y.
const QList<TimeRange> &allCases();
// "7D", "4W", "3M", "6M", "1Y"; also the range's identity in lists and pickers.
QString rawValue(TimeRange range);
// Exactly one of the five raw values (case-sensitive), else no value.
std::optional<TimeRange> fromRawValue(QStringView text);
// Length of the period in calendar days: 7, 28, 91, 182 or 365.
int days(TimeRange range);
}
