#pragma once

#include "core/date.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <QTimeZone>

// Short display texts shared by every view. Pure functions, safe on any thread.
// The locale texts go through ICU; formatters are cached behind a lock.
namespace Format {

// printf's "%.<digits>f" whatever the process locale: always a "." decimal point,
// an exact tie rounded to the even digit. "%.1f%%" is fixed(value, 1) + "%".
QString fixed(double value, int digits);

// Token counts: "999", "1.2k", "12k", "1.5M", "2.5B"; always a "." decimal point.
QString compact(qint64 count);

// US dollars in the user's locale (ICU's own symbol and its place: "$3.50", "3,50 $",
// "US$3.50"): two fraction digits below 1000, none from 1000, half to even.
QString currency(double amount);

// A count in the user's number format ("3,037", "3.037", "3 037").
QString count(qint64 value, const QLocale &locale = QLocale());

// ICU's id for a Qt locale ("de_DE"); the C locale reads as "en_US".
QByteArray icuLocaleId(const QLocale &locale = QLocale());

// A date in a locale from an ICU skeleton ("yMMMd" → "Mar 30, 2025", "30.03.2025"),
// in the given time zone. A skeleton or locale ICU cannot use gives the ISO date
// ("2025-03-30").
QString date(Date date, QStringView skeleton, const QTimeZone &zone, const QLocale &locale = QLocale());
QString date(Date date, QStringView skeleton, const QTimeZone &zone, const QByteArray &icuLocale);

// Long age of a date relative to now in the user's locale: "5 minutes ago",
// "in 2 hours", "vor 3 Tagen", in the largest whole unit from seconds to years.
QString relativeLong(Date date, Date now, const QLocale &locale = QLocale());

// Age of a date: "now", "5m", "3h", "10d". Dates in the future are "now".
QString relative(Date date, Date now);

// Initials of a name: "north star" → "NS"; "?" when there are none.
QString monogram(const QString &text);

} // namespace Format
