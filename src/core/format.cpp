/*
 * Turns numbers, ages and names into short display texts without asking the user's locale. compact
 * takes its scaled digits from fixed, so both share the decimal point and the tie rule. relative
 * cuts an age down to whole units, and monogram cuts words at grapheme boundaries. No state is
 * kept between calls.
 */
#include "core/format.h"

#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace Format {

QString fixed(double value, int digits)
{
    // to_chars formats the exact double and rounds an exact tie to the even digit,
    // as glibc's printf does.
    std::array<char, 400> buffer{};
    // The largest double has 309 integer digits; with a sign, a point and 40 decimals that is 351
    // characters, so the clamp keeps the result within the buffer.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, std::clamp(digits, 0, 40));
    if (result.ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer.data(), int(result.ptr - buffer.data()));
}

QString compact(qint64 count)
{
    const double x = double(count);
    // The unit is chosen by magnitude and the signed value is scaled, so -1500 gives "-1.5k".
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

QString relative(Date date, Date now)
{
    // Division below drops the remainder: 7199 seconds is "1h".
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
    // Runs one step past the text so its end closes the last word as a separator would.
    for (qsizetype i = 0; i <= text.size() && taken < 2; ++i) {
        const bool end = i == text.size();
        const QChar c = end ? QChar() : text[i];
        if (!end && c != u' ' && c != u'-' && c != u'_' && c != u'.')
            continue;
        // Adjacent separators leave an empty piece, which is skipped: "a--b" gives "AB".
        if (i > start) {
            const QString piece = text.mid(start, i - start);
            QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, piece);
            const qsizetype firstEnd = graphemes.toNextBoundary();
            initials += piece.left(firstEnd > 0 ? firstEnd : piece.size()).toUpper();
            // Counts words, not characters, as upper-casing may lengthen an initial ("ß" becomes
            // "SS").
            ++taken;
        }
        start = i + 1;
    }
    return initials.isEmpty() ? QStringLiteral("?") : initials;
}

} // namespace Format
