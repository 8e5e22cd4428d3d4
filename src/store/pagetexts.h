#pragma once

#include "core/date.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

// Fixed sentences and date forms of the dashboard's frame and pages and of the
// notch, kept apart from the widgets that show them.
namespace PageTexts {

// Weekday, month and day in the locale: "Monday, June 2", "Montag, 2. Juni".
QString headerDate(Date date, const QTimeZone &zone, const QLocale &locale = QLocale());
// The header's date as a screen reader says it, saying it is today:
// "Today, Monday, June 2".
QString spokenHeaderDate(Date date, const QTimeZone &zone, const QLocale &locale = QLocale());
// Shorter forms of headerDate, longest first, for a pill that cannot hold the full one.
QStringList shorterHeaderDates(Date date, const QTimeZone &zone, const QLocale &locale = QLocale());
// Which terminals the Views page can tile.
QString viewsTip();
// What the notch's connect button offers while the hooks are not connected.
QString connectHooksExplanation();

} // namespace PageTexts
