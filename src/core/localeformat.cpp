// The Format texts that depend on the user's locale, through ICU.
#include "core/format.h"
#include "core/icuformatters.h"

#include <unicode/uloc.h>

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace Format {

namespace {

// Rounds the shortest decimal text of a finite value to `digits` fraction digits,
// half to even. Working on the decimal the user sees (not the binary value) makes
// 2.675 round to 2.68, as a currency formatter does.
double roundedHalfEven(double value, int digits)
{
    // The longest fixed texts, those of the tiniest doubles, take well under 400 characters. The
    // sign is left out here and put back at the end.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                      std::chars_format::fixed);
    if (result.ec != std::errc())
        return value;
    const std::string text(buffer.data(), result.ptr);
    const auto point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    // Nothing to round: the value already has no more fraction digits than wanted.
    if (int(fraction.size()) <= digits)
        return value;

    // The decimal point is left out so that a carry can run from the fraction into the whole part.
    std::string kept = whole + fraction.substr(0, size_t(digits));
    const std::string rest = fraction.substr(size_t(digits));
    // The first dropped digit decides, unless it is a 5 with only zeros after it, which is a tie.
    // For 2.675 and two digits, kept is "267" and rest is "5"; the 7 is odd, so it becomes "268".
    // For 2.665 the even 6 stays.
    const bool above = rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
    const bool tie = rest[0] == '5' && !above;
    const bool roundUp = above || (tie && (kept.back() - '0') % 2 == 1);
    if (roundUp) {
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept[size_t(i)] == '9')
            kept[size_t(i--)] = '0';
        // Every digit was a 9 and is now 0, so a new leading digit is needed: 9.995 goes from
        // "999" to "1000", which reads as 10.00 below.
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[size_t(i)];
    }
    // The point is placed by counting from the end, which stays right when the carry has added a
    // digit in front.
    std::string rounded = kept.substr(0, kept.size() - size_t(digits));
    if (digits > 0)
        rounded += '.' + kept.substr(kept.size() - size_t(digits));
    double out = 0;
    std::from_chars(rounded.data(), rounded.data() + rounded.size(), out);
    // A negative value that rounds to zero gives -0.0 here, which is how the sign reaches the
    // formatter.
    return value < 0 ? -out : out;
}

// The plain year-month-day text used when ICU yields none; like the ICU path, it reads an invalid
// zone as UTC.
QString isoDate(Date date, const QTimeZone &zone)
{
    if (!std::isfinite(date.unix()))
        return QString();
    // Flooring sends times before 1970 to the earlier millisecond; truncation would move half a
    // millisecond before the epoch into the next day.
    const auto msecs = qint64(std::floor(date.unix() * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(msecs, zone.isValid() ? zone : QTimeZone::utc())
        .date()
        .toString(Qt::ISODate);
}

} // namespace

QString currency(double amount)
{
    // The choice is made before rounding, so 999.999 is still shown with cents, as 1000.00.
    const int digits = amount >= 1000 ? 0 : 2;
    // Zero is never signed; a negative amount that rounds to zero keeps its sign ("-$0.00").
    const double value = amount == 0 ? 0.0 : std::isfinite(amount) ? roundedHalfEven(amount, digits) : amount;
    const std::optional<QString> text = IcuFormatters::currency(value, digits, icuLocaleId());
    return text && !text->isEmpty() ? *text : QStringLiteral("$0");
}

QString count(qint64 value, const QLocale &locale)
{
    const std::optional<QString> text = IcuFormatters::integer(value, icuLocaleId(locale));
    return text ? *text : QString::number(value);
}

QByteArray icuLocaleId(const QLocale &locale)
{
    // The C locale stands for no particular language or region, so it is formatted as American
    // English.
    if (locale.language() == QLocale::C)
        return QByteArrayLiteral("en_US");
    // The BCP 47 name keeps a script that is not the language's usual one ("sr-Latn").
    const QByteArray tag = locale.bcp47Name().toLatin1();
    char id[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_forLanguageTag(tag.constData(), id, sizeof id, nullptr, &status);
    // A length that fills the buffer leaves no room for the terminator and counts as failure; Qt's
    // own name, such as "de_DE", is used then.
    if (U_FAILURE(status) || length <= 0 || length >= int32_t(sizeof id))
        return locale.name().toLatin1();
    return QByteArray(id, length);
}

QString date(Date date, QStringView skeleton, const QTimeZone &zone, const QLocale &locale)
{
    // The qualified name is needed because the parameter date hides the function of the same name.
    return Format::date(date, skeleton, zone, icuLocaleId(locale));
}

QString date(Date date, QStringView skeleton, const QTimeZone &zone, const QByteArray &icuLocale)
{
    if (!std::isfinite(date.unix()))
        return QString();
    const QByteArray zoneId = zone.isValid() ? zone.id() : QByteArrayLiteral("UTC");
    // ICU counts time in milliseconds since the epoch, while Date gives seconds.
    const std::optional<QString> text = IcuFormatters::date(date.unix() * 1000.0, skeleton, zoneId, icuLocale);
    return text ? *text : isoDate(date, zone);
}

QString relativeLong(Date date, Date now, const QLocale &locale)
{
    const double seconds = date.secondsSince(now);
    // A difference that is not finite is shown as zero seconds instead of reaching the unit
    // choice.
    const double age = std::isfinite(seconds) ? std::fabs(seconds) : 0;
    const double days = age / 86'400;
    struct Choice
    {
        double amount;
        URelativeDateTimeUnit unit;
    };
    // The first limit the age stays under picks the unit. Months count as 30 days and years as
    // 365, so 45 days give 1.5 months and 364 days about 12.1 months.
    const Choice choice = age < 60         ? Choice{age, UDAT_REL_UNIT_SECOND}
                          : age < 3600     ? Choice{age / 60, UDAT_REL_UNIT_MINUTE}
                          : age < 86'400   ? Choice{age / 3600, UDAT_REL_UNIT_HOUR}
                          : days < 7       ? Choice{days, UDAT_REL_UNIT_DAY}
                          : days < 30      ? Choice{days / 7, UDAT_REL_UNIT_WEEK}
                          : days < 365     ? Choice{days / 30, UDAT_REL_UNIT_MONTH}
                                           : Choice{days / 365, UDAT_REL_UNIT_YEAR};
    // Only completed units count: 119 seconds is 1 minute, and 10 days, or 1.43 weeks, is 1 week.
    const double whole = std::trunc(choice.amount);
    // ICU takes the direction from the sign, negative for the past, so the sign dropped for the
    // age is restored.
    const double offset = seconds < 0 ? -whole : whole;
    const std::optional<QString> text = IcuFormatters::relative(offset, choice.unit, icuLocaleId(locale));
    return text ? *text : relative(date, now);
}

} // namespace Format
