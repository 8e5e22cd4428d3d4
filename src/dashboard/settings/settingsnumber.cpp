/*
 * Turns field text into finite doubles and back through a locale: in US English 1234.5 is shown as
 * 1,234.5 and read back.
 */
#include "dashboard/settings/settingsnumber.h"

#include <cmath>

namespace SettingsNumber {

std::optional<double> parse(const QString &text, const QLocale &locale)
{
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString format(double value, const QLocale &locale)
{
    return locale.toString(value, 'f', QLocale::FloatingPointShortest);
}

} // namespace SettingsNumber
