#include "store/clocksteps.h"

#include <cmath>
#include <limits>

namespace {
constexpr double kMinute = 60;
constexpr double kHour = 3600;
constexpr double kDay = 86'400;

// The units of the long age, each used while the age is below its limit.
struct Unit
{
    double limit;
    double seconds;
};
constexpr Unit kLongUnits[] = {{kMinute, 1},
                               {kHour, kMinute},
                               {kDay, kHour},
                               {7 * kDay, kDay},
                               {30 * kDay, 7 * kDay},
                               {365 * kDay, 30 * kDay},
                               {std::numeric_limits<double>::infinity(), 365 * kDay}};

const Unit &unitFor(double age)
{
    for (const Unit &unit : kLongUnits) {
        if (age < unit.limit)
            return unit;
    }
    return kLongUnits[std::size(kLongUnits) - 1];
}
} // namespace

std::optional<Date> ClockSteps::nextLongAgeChange(Date date, Date now)
{
    const double ahead = date.secondsSince(now);
    if (!std::isfinite(ahead))
        return std::nullopt;
    if (ahead > 0) {
        // A date still to come counts down: the text changes just after the
        // whole number of its unit drops, which for a date a whole number of
        // units away is now itself; the answer is the next moment a date holds.
        const Unit &unit = unitFor(ahead);
        const Date drop = date.addSeconds(-std::trunc(ahead / unit.seconds) * unit.seconds);
        return Date::fromReference(std::nextafter(drop.sinceReference, std::numeric_limits<double>::infinity()));
    }
    const double age = -ahead;
    const Unit &unit = unitFor(age);
    const double next = std::min((std::trunc(age / unit.seconds) + 1) * unit.seconds, unit.limit);
    return date.addSeconds(next);
}

std::optional<Date> ClockSteps::nextShortAgeChange(Date date, Date now)
{
    const double age = std::trunc(now.secondsSince(date));
    if (!std::isfinite(age))
        return std::nullopt;
    if (age < kMinute)
        return date.addSeconds(kMinute); // "now" until a whole minute has gone
    const double unit = age < kHour ? kMinute : age < kDay ? kHour : kDay;
    const double limit = age < kHour ? kHour : age < kDay ? kDay : std::numeric_limits<double>::infinity();
    return date.addSeconds(std::min((std::trunc(age / unit) + 1) * unit, limit));
}

ClockSteps &ClockSteps::longAge(Date date)
{
    take(nextLongAgeChange(date, m_now));
    return *this;
}

ClockSteps &ClockSteps::shortAge(Date date)
{
    take(nextShortAgeChange(date, m_now));
    return *this;
}

ClockSteps &ClockSteps::cutoff(Date at)
{
    if (std::isfinite(at.sinceReference) && at > m_now)
        take(at);
    return *this;
}

void ClockSteps::take(std::optional<Date> at)
{
    if (at && (!m_next || *at < *m_next))
        m_next = at;
}
