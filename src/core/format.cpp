#include "core/format.h"

#include <QLocale>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace Format {

namespace {

// printf-style "%.<digits>f" without the process locale: to_chars formats the exact
// double and rounds an exact tie to the even digit, as glibc's printf does.
QString fixed(double value, int digits)
{
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, digits);
    if (result.ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer.data(), int(result.ptr - buffer.data()));
}

// Rounds the shortest decimal text of a finite value to `digits` fraction digits,
// half to even. Working on the decimal the user sees (not the binary value) makes
// 2.675 round to 2.68, as a currency formatter does.
double roundedHalfEven(double value, int digits)
{
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                      std::chars_format::fixed);
    if (result.ec != std::errc())
        return value;
    const std::string text(buffer.data(), result.ptr);
    const auto point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    if (int(fraction.size()) <= digits)
        return value;

    std::string kept = whole + fraction.substr(0, size_t(digits));
    const std::string rest = fraction.substr(size_t(digits));
    const bool above = rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
    const bool tie = rest[0] == '5' && !above;
    const bool roundUp = above || (tie && (kept.back() - '0') % 2 == 1);
    if (roundUp) {
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept[size_t(i)] == '9')
            kept[size_t(i--)] = '0';
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[size_t(i)];
    }
    std::string rounded = kept.substr(0, kept.size() - size_t(digits));
    if (digits > 0)
        rounded += '.' + kept.substr(kept.size() - size_t(digits));
    double out = 0;
    std::from_chars(rounded.data(), rounded.data() + rounded.size(), out);
    return value < 0 ? -out : out;
}

// The locale's currency text for a number that has no digits of its own (NaN, ∞).
QString currencyAround(const QLocale &locale, const QString &number)
{
    QString text = locale.toCurrencyString(1.0, QStringLiteral("$"), 0);
    return text.replace(locale.toString(1), number);
}

} // namespace

QString compact(qint64 count)
{
    const double x = double(count);
    const double a = std::fabs(x);
    if (a >= 1e9)
        return fixed(x / 1e9, 1) + QLatin1Char('B');
    if (a >= 1e6)
        return fixed(x / 1e6, 1) + QLatin1Char('M');
    if (a >= 10'000)
        return fixed(x / 1000, 0) + QLatin1Char('k');
    if (a >= 1000)
        return fixed(x / 1000, 1) + QLatin1Char('k');
    return QString::number(count);
}

QString currency(double amount)
{
    const QLocale locale;
    const int digits = amount >= 1000 ? 0 : 2;
    QString text;
    if (std::isnan(amount)) {
        text = currencyAround(locale, QStringLiteral("NaN"));
    } else if (std::isinf(amount)) {
        text = currencyAround(locale, QStringLiteral("∞"));
    } else {
        // Formatting the magnitude and adding the sign ourselves gives "-$12.00";
        // some locales' currency format would put a negative amount in parentheses.
        text = locale.toCurrencyString(std::fabs(roundedHalfEven(amount, digits)), QStringLiteral("$"), digits);
    }
    if (std::signbit(amount) && !std::isnan(amount) && amount != 0)
        text.prepend(locale.negativeSign());
    return text.isEmpty() ? QStringLiteral("$0") : text;
}

QString relative(Date date, Date now)
{
    const double seconds = std::trunc(now.secondsSince(date));
    if (!std::isfinite(seconds) || seconds < 60)
        return QStringLiteral("now");
    // Ages beyond the 64-bit range are clamped; the program makes no such dates.
    const qint64 s = seconds >= 0x1p63 ? std::numeric_limits<qint64>::max() : qint64(seconds);
    if (s < 3600)
        return QString::number(s / 60) + QLatin1Char('m');
    if (s < 86'400)
        return QString::number(s / 3600) + QLatin1Char('h');
    return QString::number(s / 86'400) + QLatin1Char('d');
}

QString monogram(const QString &text)
{
    QString initials;
    int taken = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size() && taken < 2; ++i) {
        const bool end = i == text.size();
        const QChar c = end ? QChar() : text[i];
        if (!end && c != u' ' && c != u'-' && c != u'_' && c != u'.')
            continue;
        if (i > start) {
            const QString piece = text.mid(start, i - start);
            QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, piece);
            const qsizetype firstEnd = graphemes.toNextBoundary();
            initials += piece.left(firstEnd > 0 ? firstEnd : piece.size()).toUpper();
            ++taken;
        }
        start = i + 1;
    }
    return initials.isEmpty() ? QStringLiteral("?") : initials;
}

} // namespace Format
