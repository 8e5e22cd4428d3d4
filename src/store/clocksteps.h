#pragma once

#include "core/date.h"

#include <optional>

// When what a view shows of the clock next changes: the first moment after
// now at which one of its age texts reads otherwise or one of its time
// cut-offs is crossed. A view adds what it shows and reads next().
class ClockSteps
{
public:
    explicit ClockSteps(Date now) : m_now(now) {}

    // An age shown with Format::relativeLong ("5 minutes ago").
    ClockSteps &longAge(Date date);
    // An age shown with Format::relative ("5m").
    ClockSteps &shortAge(Date date);
    // A moment at which something enters or leaves the view; moments not
    // after now are already applied.
    ClockSteps &cutoff(Date at);
    std::optional<Date> next() const { return m_next; }

    // The first moment after now at which Format::relativeLong(date, ·)
    // reads otherwise; nothing for a date that is not finite.
    static std::optional<Date> nextLongAgeChange(Date date, Date now);
    // The same for Format::relative(date, ·).
    static std::optional<Date> nextShortAgeChange(Date date, Date now);

private:
    void take(std::optional<Date> at);

    Date m_now;
    std::optional<Date> m_next;
};
