/*
 * Pins how a model name is matched to a price, how it is shortened for display and how token
 * counts become a cost. Both name functions take the raw model string, and the rate rows mostly
 * guard the order in which overlapping patterns are tried. Cost is separate: it works on a Rate
 * passed in, not on a name.
 */
#include "core/pricing.h"

#include <QtTest>

using Pricing::Rate;

// Lets Rate be the type of a test data column, as addColumn<Rate> below requires.
Q_DECLARE_METATYPE(Pricing::Rate)

class PricingTest : public QObject
{
    Q_OBJECT
private slots:
    void rate_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<Rate>("expected");
        // The fields run input, output, cache write, cache read, in price per million tokens.
        const Rate opusLegacy{15, 75, 18.75, 1.5}, opus{5, 25, 6.25, 0.5}, sonnet{3, 15, 3.75, 0.3},
            haikuLegacy{0.8, 4, 1, 0.08}, haiku{1, 5, 1.25, 0.1}, mini{0.25, 2, 0, 0.025},
            nano{0.05, 0.4, 0, 0.005}, reasoning{2, 8, 0, 0.5}, gpt{1.25, 10, 0, 0.125},
            gemini{1.25, 10, 0, 0.31};

        QTest::newRow("opus 4.1 dated") << "claude-opus-4-1-20250805" << opusLegacy;
        QTest::newRow("opus 4 dated") << "claude-opus-4-20250514" << opusLegacy;
        QTest::newRow("opus 4 bare") << "claude-opus-4" << opusLegacy;
        QTest::newRow("opus 4.0") << "claude-opus-4-0" << opusLegacy;
        QTest::newRow("claude 3 opus") << "claude-3-opus-20240229" << opusLegacy;
        QTest::newRow("opus 4 upper case") << "CLAUDE-OPUS-4" << opusLegacy;
        QTest::newRow("opus 4.5") << "claude-opus-4-5" << opus;
        QTest::newRow("opus 4.5 dated") << "claude-opus-4-5-20251101" << opus;
        // Eight digits at the end count as a date, so this is still Opus 4 at the old price. With
        // seven digits, or with text after the digits, it is read as a newer version.
        QTest::newRow("opus 4 eight-digit suffix") << "claude-opus-4-39991231" << opusLegacy;
        QTest::newRow("opus 4 seven-digit suffix") << "claude-opus-4-3999123" << opus;
        QTest::newRow("opus 4 suffix not at the end") << "claude-opus-4-39991231-x" << opus;
        QTest::newRow("opus 4 then text") << "claude-opus-4x" << opus;
        QTest::newRow("fable") << "fable-1" << opus;
        QTest::newRow("sonnet upper case") << "CLAUDE-SONNET-4" << sonnet;
        QTest::newRow("haiku 3.5") << "claude-3-5-haiku-20241022" << haikuLegacy;
        QTest::newRow("haiku 3") << "claude-3-haiku-20240307" << haikuLegacy;
        QTest::newRow("haiku 4.5") << "claude-haiku-4-5" << haiku;
        // The name contains both gpt and mini, so mini has to be tried first to get the lower
        // price.
        QTest::newRow("gpt mini before gpt") << "gpt-5-mini" << mini;
        QTest::newRow("o4-mini: mini before o4") << "o4-mini" << mini;
        // The letters of gemini include mini, so a bare substring test would price it wrongly.
        QTest::newRow("gemini is not mini") << "gemini-2.5-pro" << gemini;
        QTest::newRow("gemini flash") << "Gemini-2.5-Flash" << gemini;
        QTest::newRow("nano") << "gpt-5-nano" << nano;
        QTest::newRow("o3") << "o3" << reasoning;
        QTest::newRow("o4 begins") << "o4-preview" << reasoning;
        // o3 counts just at the start of the name. Here nothing matches, and the sonnet rate is
        // the fallback, as for empty and unknown names.
        QTest::newRow("o3 not at start") << "x-o3" << sonnet;
        QTest::newRow("gpt codex") << "gpt-5-codex" << gpt;
        QTest::newRow("codex alone") << "codex-1" << gpt;
        // When both words occur, gpt wins over gemini.
        QTest::newRow("gemini with gpt") << "gemini-gpt" << gpt;
        QTest::newRow("empty") << "" << sonnet;
        QTest::newRow("unknown") << "llama-3" << sonnet;
    }
    void rate()
    {
        QFETCH(QString, model);
        QFETCH(Rate, expected);
        const Rate r = Pricing::rate(model);
        // Comparing field by field makes a failure show which of the four prices is off.
        QCOMPARE(r.input, expected.input);
        QCOMPARE(r.output, expected.output);
        QCOMPARE(r.cacheWrite, expected.cacheWrite);
        QCOMPARE(r.cacheRead, expected.cacheRead);
    }

    void displayName_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("expected");
        QTest::newRow("opus 4.1 dated") << "claude-opus-4-1-20250805" << "Opus 4.1";
        QTest::newRow("opus 4 dated") << "claude-opus-4-20250514" << "Opus 4";
        QTest::newRow("sonnet 4.5") << "claude-sonnet-4-5" << "Sonnet 4.5";
        QTest::newRow("family only") << "haiku" << "Haiku";
        QTest::newRow("opus") << "opus" << "Opus";
        // A family name is capitalised and given a dotted version just when it comes first after
        // the prefix. Here the prefix and date go, and the rest stays as it is.
        QTest::newRow("family not first") << "claude-3-5-haiku-20241022" << "3-5-haiku";
        QTest::newRow("family is case-sensitive") << "Opus-4" << "Opus-4";
        QTest::newRow("gpt") << "gpt-5-codex" << "GPT-5-codex";
        QTest::newRow("gpt any case") << "Gpt-4o" << "GPT-4o";
        QTest::newRow("o3") << "o3" << "o3";
        // Removing the prefix leaves nothing, so the original name is returned instead of an empty
        // label.
        QTest::newRow("only the prefix") << "claude-" << "claude-";
        QTest::newRow("only hyphens") << "--" << "--";
        QTest::newRow("empty") << "" << "";
        // Both occurrences of claude- are removed, leaving sonnet-4, which becomes Sonnet 4.
        QTest::newRow("every claude- removed") << "claude-sonnet-claude-4" << "Sonnet 4";
        QTest::newRow("date only at the end") << "gemini-20250101-pro" << "gemini-20250101-pro";
        QTest::newRow("empty pieces dropped") << "claude-opus--4--1" << "Opus 4.1";
    }
    void displayName()
    {
        QFETCH(QString, model);
        QFETCH(QString, expected);
        QCOMPARE(Pricing::displayName(model), expected);
    }

    void cost()
    {
        // The counts are passed as input, output, cache read, cache write, while Rate lists cache
        // write before cache read. The sum is 1 x 15 + 2 x 75 + 4 x 1.5 + 0.5 x 18.75 = 180.375.
        const Rate opus{15, 75, 18.75, 1.5};
        // 1M input + 2M output + 4M cache read + 0.5M cache write
        QCOMPARE(Pricing::cost(opus, 1'000'000, 2'000'000, 4'000'000, 500'000), 15 + 150 + 6 + 9.375);
        QCOMPARE(Pricing::cost(opus, 0, 0, 0, 0), 0.0);
        // Cache reads are priced at the cache-read rate, not the write rate.
        QCOMPARE(Pricing::cost(Rate{0, 0, 100, 1}, 0, 0, 1'000'000, 0), 1.0);
        QCOMPARE(Pricing::cost(Rate{0, 0, 100, 1}, 0, 0, 0, 1'000'000), 100.0);
    }
};

QTEST_GUILESS_MAIN(PricingTest)
#include "tst_pricing.moc"
