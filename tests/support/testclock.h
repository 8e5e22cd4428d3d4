#pragma once

#include "core/date.h"

#include <QDate>
#include <QList>
#include <QString>

// The day tests take as "today". It is fixed, so a result never depends on
// the day the suite runs; TARNWICK_TEST_DATE=YYYY-MM-DD (or YYYY-MM-DDTHH:MM)
// runs the whole suite as if on that day instead. "Now" is noon of that day
// in the local time zone, unless the variable names a time.
namespace TestClock {

inline constexpr auto variable = "TARNWICK_TEST_DATE";

// Today's moment: the named day's noon (or named time), local time.
Date now();
QDate today();

// Days whose names or place in the calendar stretch date layouts: the
// longest weekday and month names in en_US and de_DE, month ends, the leap
// day and the last day of the year.
struct NamedDay
{
    const char *name;
    QDate day;
};
QList<NamedDay> namedDays();

// Noon of day, local time.
Date noonOf(QDate day);

} // namespace TestClock
