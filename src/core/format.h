#pragma once

#include "core/date.h"

#include <QString>

// Short display texts shared by every view. Pure functions, safe on any thread.
namespace Format {

// Token counts: "999", "1.2k", "12k", "1.5M", "2.5B"; always a "." decimal point.
QString compact(qint64 count);

// US dollars in the user's locale: two fraction digits below 1000, none from 1000.
QString currency(double amount);

// Age of a date: "now", "5m", "3h", "10d". Dates in the future are "now".
QString relative(Date date, Date now);

// Initials of a name: "north star" → "NS"; "?" when there are none.
QString monogram(const QString &text);

} // namespace Format
