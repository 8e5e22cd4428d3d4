/*
 * Freezes the suite's clock at one moment. The first call to now() or today() parses the
 * environment variable and keeps the result for the life of the process, so both answer from the
 * same moment. noonOf() and namedDays() work from their argument and from constants, whatever the
 * variable says.
 */
#include "testclock.h"

#include <QDateTime>
#include <QTimeZone>

#include <cstdio>
#include <cstdlib>

namespace {

// An ordinary day: mid-month, mid-week, far from the year's ends.
const QDate kFixedDay(2026, 6, 10);

QDateTime fromVariable()
{
    const QString named = qEnvironmentVariable(TestClock::variable).trimmed();
    if (named.isEmpty())
        return QDateTime(kFixedDay, QTime(12, 0), QTimeZone::systemTimeZone());
    const QDate day = QDate::fromString(named.left(10), Qt::ISODate);
    // 2026-06-10T09:30 splits into the day, the T at index 10 and 09:30; a bare date means noon,
    // and a trailing T leaves an empty time, which is invalid.
    const QTime time = named.size() > 10 ? QTime::fromString(named.mid(11), Qt::ISODate) : QTime(12, 0);
    if (!day.isValid() || !time.isValid() || (named.size() > 10 && named.at(10) != u'T')) {
        // A typo must not quietly run the suite on another day.
        std::fprintf(stderr, "%s=%s is not YYYY-MM-DD or YYYY-MM-DDTHH:MM\n", TestClock::variable, qPrintable(named));
        std::exit(2);
    }
    return QDateTime(day, time, QTimeZone::systemTimeZone());
}

const QDateTime &moment()
{
    // Initialised once, so setting the variable after the first call changes nothing.
    static const QDateTime at = fromVariable();
    return at;
}

} // namespace

namespace TestClock {

Date now()
{
    return Date::fromDateTime(moment());
}

QDate today()
{
    return moment().date();
}

Date noonOf(QDate day)
{
    return Date::fromDateTime(QDateTime(day, QTime(12, 0), QTimeZone::systemTimeZone()));
}

QList<NamedDay> namedDays()
{
    return {
        {"Wednesday September (longest en_US names)", QDate(2026, 9, 23)},
        {"Donnerstag September (longest de_DE names)", QDate(2026, 9, 24)},
        {"18 December", QDate(2026, 12, 18)},
        {"end of a 30-day month", QDate(2026, 4, 30)},
        {"end of a 31-day month", QDate(2026, 1, 31)},
        {"28 February", QDate(2026, 2, 28)},
        {"29 February", QDate(2028, 2, 29)},
        {"last day of the year", QDate(2026, 12, 31)},
        {"first day of the year", QDate(2027, 1, 1)},
    };
}

} // namespace TestClock
