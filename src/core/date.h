#pragma once

#include <QDateTime>

#include <compare>
#include <functional>

// A point in time, kept as seconds (fractions allowed) since 2001-01-01 00:00:00 UTC,
// the reference date our saved files write. Keeping the same number the files hold
// makes a read-then-write round trip exact.
struct Date
{
    static constexpr double unixOffset = 978307200.0; // seconds from 1970-01-01 to 2001-01-01

    double sinceReference = 0;

    static constexpr Date fromReference(double seconds) { return Date{seconds}; }
    static constexpr Date fromUnix(double seconds) { return Date{seconds - unixOffset}; }
    static Date fromDateTime(const QDateTime &dateTime)
    {
        return fromUnix(double(dateTime.toMSecsSinceEpoch()) / 1000.0);
    }
    static Date now() { return fromDateTime(QDateTime::currentDateTimeUtc()); }

    constexpr double unix() const { return sinceReference + unixOffset; }
    QDateTime toDateTime() const { return QDateTime::fromMSecsSinceEpoch(qint64(unix() * 1000.0), Qt::UTC); }

    constexpr Date addSeconds(double seconds) const { return Date{sinceReference + seconds}; }
    constexpr double secondsSince(Date earlier) const { return sinceReference - earlier.sinceReference; }

    constexpr auto operator<=>(const Date &) const = default;
};

// The clock that components are given, so tests can fix "now".
using Clock = std::function<Date()>;
inline Clock systemClock() { return &Date::now; }
