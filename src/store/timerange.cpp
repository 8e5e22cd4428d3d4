/*
 * Keeps the text and length of each range in one table that all the lookups read, so a range's
 * text, its parsing and its day count stay in step.
 */
#include "store/timerange.h"

namespace {

struct RangeInfo
{
    TimeRange range;
    const char *rawValue;
    int days;
};

constexpr RangeInfo rangeTable[] = {
    {TimeRange::d7, "7D", 7},
    {TimeRange::w4, "4W", 28},
    {TimeRange::m3, "3M", 91},
    {TimeRange::m6, "6M", 182},
    {TimeRange::y1, "1Y", 365},
};

const RangeInfo &info(TimeRange range)
{
    // The enum value is the row index, so the rows must stand in the enum's order: w4 has the
    // value 1 and reads the row of 28 days.
    return rangeTable[static_cast<int>(range)];
}

} // namespace

namespace TimeRanges {

const QList<TimeRange> &allCases()
{
    static const QList<TimeRange> all = [] {
        QList<TimeRange> list;
        for (const RangeInfo &entry : rangeTable)
            list.append(entry.range);
        return list;
    }();
    return all;
}

QString rawValue(TimeRange range)
{
    return QString::fromLatin1(info(range).rawValue);
}

std::optional<TimeRange> fromRawValue(QStringView text)
{
    for (const RangeInfo &entry : rangeTable) {
        if (text == QLatin1StringView(entry.rawValue))
            return entry.range;
    }
    return std::nullopt;
}

int days(TimeRange range)
{
    return info(range).days;
}

} // namespace TimeRanges
