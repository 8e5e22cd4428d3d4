#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// The number fields of the settings page: shown and read in the user's locale
// (grouping separators and the locale's decimal mark).
namespace SettingsNumber {

// The value typed into a field; none when the text is not a number of the
// locale or is not finite ("inf" and "nan" parse in Qt but cannot be saved).
std::optional<double> parse(const QString &text, const QLocale &locale = QLocale());

// How a field shows a stored value: shortest exact form, grouped.
QString format(double value, const QLocale &locale = QLocale());

} // namespace SettingsNumber
