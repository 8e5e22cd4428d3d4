/*
 * Reads a date-time from fixed character positions and turns it into a Date by integer arithmetic,
 * without locale or time zone lookups. The shape is checked first, then the ranges, then the
 * optional fraction and the required zone; the first failure ends the parse with no date.
 */
#include "core/indextimestamp.h"

#include <cstdint>

namespace {

// Takes exactly count ASCII digits, so signs and spaces fail; out is written only on success.
bool digits(std::string_view text, size_t at, size_t count, int &out)
{
    if (at + count > text.size())
        return false;
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

// Days from 1970-01-01 to the given proleptic Gregorian date.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, which puts the leap day last: January and February belong to
    // the year before.
    y -= m <= 2;
    // The -399 makes the division round down for negative years, which January of year 0 reaches.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01, era is 4, yoe 369 and doy 306, so doe is 135080 and 584388 + 135080 - 719468
    // gives 0.
    return era * 146097 + int64_t(doe) - 719468;
}

int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0))
        return 29;
    return days[month - 1];
}

} // namespace

namespace IndexTimestamp {

std::optional<Date> parse(std::string_view t)
{
    int year, month, day, hour, minute, second;
    // The size test must precede the direct indexing; 20 covers the 19 characters up to the
    // seconds plus one for t[19] below.
    if (!digits(t, 0, 4, year) || t.size() < 20 || t[4] != '-' || !digits(t, 5, 2, month) || t[7] != '-'
        || !digits(t, 8, 2, day) || t[10] != 'T' || !digits(t, 11, 2, hour) || t[13] != ':'
        || !digits(t, 14, 2, minute) || t[16] != ':' || !digits(t, 17, 2, second))
        return std::nullopt;
    // The month is tested before daysInMonth uses it as an array index.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59
        || second > 59)
        return std::nullopt;
    size_t at = 19;
    double fraction = 0;
    if (t[at] == '.') {
        ++at;
        const size_t start = at;
        int64_t numerator = 0;
        double denominator = 1;
        while (at < t.size() && t[at] >= '0' && t[at] <= '9') {
            // Digits after the ninth are skipped but still consumed, which keeps numerator far
            // from overflow.
            if (at - start < 9) {
                numerator = numerator * 10 + (t[at] - '0');
                denominator *= 10;
            }
            ++at;
        }
        if (at == start)
            return std::nullopt;
        fraction = double(numerator) / denominator;
    }
    int offsetSeconds = 0;
    if (at < t.size() && t[at] == 'Z') {
        ++at;
    } else if (at < t.size() && (t[at] == '+' || t[at] == '-')) {
        const int sign = t[at] == '-' ? -1 : 1;
        int oh, om;
        if (!digits(t, at + 1, 2, oh) || at + 3 >= t.size() || t[at + 3] != ':' || !digits(t, at + 4, 2, om)
            || oh > 23 || om > 59)
            return std::nullopt;
        offsetSeconds = sign * (oh * 3600 + om * 60);
        at += 6;
    } else {
        return std::nullopt;
    }
    if (at != t.size())
        return std::nullopt;
    const int64_t days = daysFromCivil(year, unsigned(month), unsigned(day));
    // The offset is subtracted because a zone with a plus sign is ahead of UTC: 12:00:00+02:00
    // becomes 10:00:00.
    const int64_t unixSeconds = days * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
    return Date::fromReference(double(unixSeconds - int64_t(Date::unixOffset)) + fraction);
}

} // namespace IndexTimestamp
