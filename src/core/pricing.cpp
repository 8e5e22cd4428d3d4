/*
 * Maps a model name to its token prices and to a short label, and turns token counts into dollars.
 * Both lookups work on pieces of the name, so new releases of a known family need no new entry.
 * The order of the price tests matters, because one name can contain several of the searched
 * words.
 */
#include "core/pricing.h"

#include <QRegularExpression>
#include <QStringList>

namespace Pricing {

namespace {

// The values follow the order of Rate: input, output, cache write, cache read. In the Claude rows
// a cache write costs 1.25 times the input price and a cache read a tenth of it.
constexpr Rate opusLegacy{15, 75, 18.75, 1.5};
constexpr Rate opus{5, 25, 6.25, 0.5};
constexpr Rate sonnet{3, 15, 3.75, 0.3};
constexpr Rate haikuLegacy{0.8, 4, 1, 0.08};
constexpr Rate haiku{1, 5, 1.25, 0.1};
constexpr Rate mini{0.25, 2, 0, 0.025};
constexpr Rate nano{0.05, 0.4, 0, 0.005};
constexpr Rate reasoning{2, 8, 0, 0.5};
constexpr Rate gpt{1.25, 10, 0, 0.125};
constexpr Rate gemini{1.25, 10, 0, 0.31};

// Opus 4 and 4.0 names, with or without a release date, but not 4.5 and later.
bool isLegacyOpus(const QString &m)
{
    // The end anchor keeps later versions out: "opus-4" and "opus-4-20250514" match, "opus-4-5"
    // does not.
    static const QRegularExpression opusFour(QStringLiteral(R"(opus-4(-\d{8})?$)"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    for (const char *name : {"opus-4-1", "opus-4-2", "opus-4-0", "3-opus"}) {
        if (m.contains(QLatin1String(name)))
            return true;
    }
    return opusFour.match(m).hasMatch();
}

} // namespace

Rate rate(const QString &model)
{
    const QString m = model.toLower();
    const auto has = [&m](const char *text) { return m.contains(QLatin1String(text)); };

    if (has("opus"))
        return isLegacyOpus(m) ? opusLegacy : opus;
    if (has("fable"))
        return opus;
    if (has("sonnet"))
        return sonnet;
    if (has("haiku"))
        return has("3-5") || has("3-haiku") ? haikuLegacy : haiku;
    // "gemini" contains "mini", hence the exclusion. This test and the nano one come before gpt so
    // that "gpt-5-mini" gets the mini price.
    if (has("mini") && !has("gemini"))
        return mini;
    if (has("nano"))
        return nano;
    // Matched only at the start, since such short text could turn up inside other names.
    if (m.startsWith(QLatin1String("o3")) || m.startsWith(QLatin1String("o4")))
        return reasoning;
    if (has("gpt") || has("codex"))
        return gpt;
    if (has("gemini"))
        return gemini;
    return sonnet;
}

QString displayName(const QString &model)
{
    static const QRegularExpression dateSuffix(QStringLiteral(R"(-\d{8}$)"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    QString s = model;
    s.remove(QStringLiteral("claude-"));
    const QRegularExpressionMatch date = dateSuffix.match(s);
    if (date.hasMatch())
        s.remove(date.capturedStart(), date.capturedLength());

    QStringList pieces = s.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    // Nothing but the prefix or dashes was left, so the name is shown as given.
    if (pieces.isEmpty())
        return model;

    // The family must come first: "opus-4-1" becomes "Opus 4.1", while
    // "claude-3-5-sonnet-20241022" falls through and is shown as "3-5-sonnet".
    for (const char *family : {"opus", "sonnet", "haiku", "fable"}) {
        if (pieces.first() == QLatin1String(family)) {
            QString label = pieces.takeFirst();
            label[0] = label[0].toUpper();
            if (!pieces.isEmpty())
                label += QLatin1Char(' ') + pieces.join(QLatin1Char('.'));
            return label;
        }
    }
    if (s.toUpper().startsWith(QLatin1String("GPT")))
        return QStringLiteral("GPT") + s.mid(3);
    return s;
}

// The cache counts come read first, the reverse of the order in Rate. At the sonnet rate,
// 1,000,000 input and 100,000 output tokens cost 3 + 1.5 = 4.5 dollars.
double cost(const Rate &rate, qint64 input, qint64 output, qint64 cacheRead, qint64 cacheWrite)
{
    return (double(input) * rate.input + double(output) * rate.output + double(cacheRead) * rate.cacheRead
            + double(cacheWrite) * rate.cacheWrite)
        / 1'000'000.0;
}

} // namespace Pricing
