// What a screen reader says for figures read from pictures: changes in
// words that hold the figure as shown, chart summaries with the period, the
// highest and the latest value, bar and card details, the collapsed notch.

#include "store/figurerules.h"
#include "store/overviewfigures.h"
#include "store/spokenfigures.h"
#include "store/usagepagefigures.h"

#include <QtTest>

// Needed for the notch table below, whose cells are stored and fetched by meta-type.
Q_DECLARE_METATYPE(SpokenFigures::GlanceMark)
Q_DECLARE_METATYPE(std::optional<AgentKind>)

namespace {

// One fixed zone for building days and for reading them back, so day labels don't move with the
// machine's time zone.
const QTimeZone utc = QTimeZone::utc();

Date day(int y, int m, int d)
{
    return Date::fromDateTime(QDateTime(QDate(y, m, d), QTime(0, 0), utc));
}

// Sets input tokens and cost and leaves the rest at its defaults, so a test's expected change
// follows from these two numbers alone.
Totals tokens(qint64 input, double cost = 0)
{
    Totals totals;
    totals.input = input;
    totals.cost = cost;
    return totals;
}

} // namespace

class SpokenFiguresTest : public QObject
{
    Q_OBJECT
private slots:
    void changeIsSaidInWords_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("against");
        QTest::addColumn<QString>("spoken");
        // The sign becomes the word and the number is rounded: -19.2 gives "down 19%", while 5.74
        // in the next row keeps one decimal as "up 5.7 pts".
        QTest::newRow("fall") << -19.2 << "%" << "the previous 4 weeks" << "down 19% against the previous 4 weeks";
        QTest::newRow("points") << 5.74 << " pts" << "" << "up 5.7 pts";
        // An exact zero is the unchanged case. The direction must come from the value before
        // rounding, since -0.04 below also shows as 0.0 and is still "down".
        QTest::newRow("none") << 0.0 << "%" << "" << "unchanged at 0.0%";
        // Shown as "↓0.0%": a tiny fall is still a fall.
        QTest::newRow("tiny fall") << -0.04 << "%" << "" << "down 0.0%";
        QTest::newRow("from nothing") << 100.0 << "%" << "the previous 7 days" << "up 100% against the previous 7 days";
    }
    void changeIsSaidInWords()
    {
        QFETCH(double, value);
        QFETCH(QString, suffix);
        QFETCH(QString, against);
        QFETCH(QString, spoken);
        QCOMPARE(SpokenFigures::change(value, suffix, against), spoken);
        // It holds the text the eye reads after the arrow, and no arrow.
        QVERIFY(spoken.contains(FigureRules::changeText(value, suffix)));
        QVERIFY(!spoken.contains(u'↑') && !spoken.contains(u'↓'));
    }

    void summaryNamesPeriodHighestAndLatest_data()
    {
        using Points = QList<SpokenFigures::Point>;
        QTest::addColumn<Points>("points");
        QTest::addColumn<bool>("latest");
        QTest::addColumn<QString>("summary");
        // A point holds a label, the text to say and the number to compare. Compared as text, "5
        // tokens" would beat "30 tokens", so the highest has to be found by the number.
        const Points days{{"Dec 1", "10 tokens", 10}, {"Dec 2", "30 tokens", 30}, {"Dec 3", "30 tokens", 30},
                          {"Dec 4", "5 tokens", 5}};
        // Dec 2 and Dec 3 tie at 30, and the first one is named. A search that replaces its best
        // on equal values would say Dec 3 and fail here.
        QTest::newRow("earliest of equal highs")
            << days << true << "Tokens per day: highest 30 tokens (Dec 2), latest 5 tokens (Dec 4)";
        QTest::newRow("profile without latest") << days << false << "Tokens per day: highest 30 tokens (Dec 2)";
        // Without labels the brackets are left out altogether. The last point is also the highest
        // here, and both parts are still said.
        QTest::newRow("unlabelled") << Points{{{}, "80.0%", 80}, {{}, "91.5%", 91.5}} << true
                                    << "Tokens per day: highest 91.5%, latest 91.5%";
        // The latest value is asked for, but an empty list has no last point to read, so the
        // sentence ends in "no data yet".
        QTest::newRow("empty") << Points{} << true << "Tokens per day: no data yet";
    }
    void summaryNamesPeriodHighestAndLatest()
    {
        QFETCH(QList<SpokenFigures::Point>, points);
        QFETCH(bool, latest);
        QFETCH(QString, summary);
        QCOMPARE(SpokenFigures::summary(QStringLiteral("Tokens per day"), points, latest), summary);
    }

    void pointsCarryLabelAndValue()
    {
        QCOMPARE(SpokenFigures::point({"Dec 3", "1.2M tokens", 1}), QStringLiteral("Dec 3: 1.2M tokens"));
        QCOMPARE(SpokenFigures::point({{}, "$4.00", 4}), QStringLiteral("$4.00"));
        // A day point holds the day, its tokens and its cost. The flag passed to dayPoints picks
        // which is said: false gives 1200 as "1.2k tokens", true gives the second day's 2 as
        // "$2.00".
        const QList<DayPoint> series{{day(2026, 12, 1), 1200, 0.5}, {day(2026, 12, 2), 0, 2}};
        const QList<SpokenFigures::Point> tokens = SpokenFigures::dayPoints(series, false, utc);
        QCOMPARE(tokens.size(), 2);
        QCOMPARE(tokens[0].value, QStringLiteral("1.2k tokens"));
        // Looks for the month and the year separately, so their order and the rest of the label
        // are left open.
        QVERIFY2(tokens[0].label.contains("Dec") && tokens[0].label.contains("2026"), qPrintable(tokens[0].label));
        QCOMPARE(SpokenFigures::dayPoints(series, true, utc)[1].value, QStringLiteral("$2.00"));
        // The range also sets the step that is named: four weeks are told per day, twelve months
        // per week.
        QCOMPARE(SpokenFigures::growthTitle(false, TimeRange::w4), QStringLiteral("Tokens per day, last 4 weeks"));
        QCOMPARE(SpokenFigures::growthTitle(true, TimeRange::y1), QStringLiteral("Spend per week, last 12 months"));
        // A square's pill text and its spoken name share label and value.
        const SpokenFigures::Point cell = SpokenFigures::hourCell("Tue", 15, 45000);
        QCOMPARE(SpokenFigures::point(cell), QStringLiteral("Tue 3p: 45k tokens"));
        QVERIFY(SpokenFigures::hourGridSummary({cell}).startsWith("Tokens by weekday and hour, last 4 weeks: highest 45k"));
        // Squares of a weekday and hour grid don't form a run that ends in a newest point, so the
        // summary stops after the highest.
        QVERIFY(!SpokenFigures::hourGridSummary({cell}).contains("latest"));
    }

    void overviewDeltasSayWhatTheyCompare()
    {
        // The current period comes first and the one before it second: 81 against 100 is -19% for
        // tokens, and the session counts passed below give the same.
        const PeriodTotals period{tokens(81, 8.1), tokens(100, 10)};
        const OverviewFigures::Metrics m = OverviewFigures::metrics(period, {81, 100}, {}, TimeRange::w4, 0);
        QCOMPARE(m.tokens.spokenDelta, QStringLiteral("down 19% against the previous 4 weeks"));
        QCOMPARE(m.sessions.spokenDelta, QStringLiteral("down 19% against the previous 4 weeks"));
        // A hit rate is already a percentage, so its change is told in points. Neither period sets
        // cache reads, so the rates are equal and the change is zero.
        QCOMPARE(m.cacheHit.spokenDelta, QStringLiteral("unchanged at 0.0 pts against the previous 4 weeks"));
        QVERIFY(m.forecast.spokenDelta.isEmpty());
    }

    void tileBarsSayTheirShare()
    {
        AppSettings settings;
        settings.monthlyBudget = 200;
        settings.limitWarningPercent = 80;
        OverviewFigures::MonthInputs inputs;
        // A cost of 84 against the budget of 200 gives the 42% expected for the first bar.
        inputs.month = tokens(0, 84);
        inputs.fiveHourPercent = 3.5;
        inputs.now = day(2026, 12, 17);
        const OverviewFigures::Tiles tiles = OverviewFigures::tiles(inputs, settings, utc);
        const std::array<QString, 4> bars = SpokenFigures::tileBars(tiles);
        QCOMPARE(bars[0], QStringLiteral("42% of the monthly budget"));
        // The token target and session goal are left at their defaults, so just the wording is
        // checked and a changed default doesn't break the test.
        QVERIFY(bars[1].endsWith("of the monthly token target"));
        QVERIFY(bars[2].endsWith("of the monthly session goal"));
        QCOMPARE(bars[3], QStringLiteral("3.5% of the five-hour limit used, warning at 80%"));
    }

    void usageChartsAndDeltasAreSpoken()
    {
        QList<DayPoint> daily;
        // Tokens climb from 1000 to 10000. Cost is 1 a day except for 9 on the fourth day, so the
        // highest spend lies inside the run and differs from the latest.
        for (int i = 0; i < 10; ++i)
            daily.append({day(2026, 12, 1 + i), 1000 * (i + 1), i == 3 ? 9.0 : 1.0});
        UsagePageFigures::SparkInputs inputs;
        inputs.daily = daily;
        // Changes are worked out from these totals, not from the daily points: cost 18 against 20
        // is down 10%, and 20000 tokens against 10000 is up 100%.
        inputs.totals = {tokens(20000, 18), tokens(10000, 20)};
        inputs.weeklyRates = {80, 90};
        inputs.range = TimeRange::m6;
        const UsagePageFigures::Sparks s = UsagePageFigures::sparks(inputs, utc);
        QCOMPARE(s.spend.spokenDelta, QStringLiteral("down 10% against the previous 6 months"));
        QVERIFY2(s.spend.summary.startsWith("Spend per day, last 6 months: highest $9.00 (")
                     && s.spend.summary.contains("latest $1.00 ("),
                 qPrintable(s.spend.summary));
        // This series ends at the peak day, the fourth, so its highest and latest are both $9.00
        // although the full series ends at $1.00.
        QVERIFY2(s.peak.summary.startsWith("Spend per day up to the peak: highest $9.00")
                     && s.peak.summary.contains("latest $9.00"),
                 qPrintable(s.peak.summary));
        QCOMPARE(s.cacheHit.summary, QStringLiteral("Cache hit rate per week, last 6 months: highest 90.0%, latest 90.0%"));
        QVERIFY(s.cacheHit.spokenDelta.endsWith(" pts against the previous 6 months"));
        QCOMPARE(s.tokens.spokenDelta, QStringLiteral("up 100% against the previous 6 months"));
        // The token summary names ten days even though the chosen range is six months; its highest
        // is the tenth day's 10000.
        QVERIFY2(s.tokens.summary.startsWith("Tokens per day, last 10 days: highest 10k tokens ("), qPrintable(s.tokens.summary));

        const QList<DayPoint> months{{day(2026, 11, 1), 0, 30}, {day(2026, 12, 1), 0, 12.5}};
        // The change again comes from the totals, 40 against 50, and not from the bars, which add
        // up to 42.50.
        const UsagePageFigures::Bars b = UsagePageFigures::bars(months, {tokens(0, 40), tokens(0, 50)}, utc);
        QCOMPARE(b.barNames.size(), 2);
        // Month names are taken from the tips the bars show, so the spoken name and the tip can't
        // drift apart unnoticed.
        QCOMPARE(b.barNames[1], b.tipMonths[1] + ": $12.50");
        QCOMPARE(b.summary, "Spend per month, " + b.tipMonths[0] + " to " + b.tipMonths[1] + ": highest $30.00 ("
                     + b.tipMonths[0] + "), latest $12.50 (" + b.tipMonths[1] + ")");
        QCOMPARE(b.spokenDelta, QStringLiteral("down 20% against the previous 2 months"));
        QCOMPARE(UsagePageFigures::bars({}, {}, utc).summary, QStringLiteral("Spend per month: no data yet"));
    }

    void boardCardDetailsAreRead()
    {
        AgentSession session;
        session.cwd = "/src/atlas";
        session.model = "claude-sonnet-4-5";
        // Tokens in include cache reads: 1000 + 200 is said as "1.2k", with the 300 out kept
        // apart.
        session.input = 1000;
        session.cacheRead = 200;
        session.output = 300;
        session.cost = 1.2;
        QStringList details = SpokenFigures::boardCardDetails(session);
        QCOMPARE(details.size(), 4);
        QVERIFY2(details[0].startsWith("Model "), qPrintable(details[0]));
        // Without a branch the second line falls back to the last part of the working directory.
        QCOMPARE(details[1], QStringLiteral("Folder atlas"));
        QCOMPARE(details[2], QStringLiteral("1.2k tokens in, 300 out"));
        QCOMPARE(details[3], QStringLiteral("$1.20"));
        // A branch takes the folder's place at the same position, and its line break becomes one
        // space so the detail stays on one line. The terminal button keeps naming the folder.
        session.branch = "fix/\nparser";
        QCOMPARE(SpokenFigures::boardCardDetails(session)[1], QStringLiteral("Branch fix/ parser"));
        QCOMPARE(SpokenFigures::terminalButton(session), QStringLiteral("Open Terminal in atlas"));
    }

    void collapsedNotchSaysWhatItsEarsShow_data()
    {
        using Mark = SpokenFigures::GlanceMark;
        QTest::addColumn<std::optional<AgentKind>>("agent");
        QTest::addColumn<bool>("working");
        QTest::addColumn<Mark>("mark");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("spoken");
        // With no agent there is no name to say, so a fixed sentence stands in.
        QTest::newRow("closed") << std::optional<AgentKind>() << false << Mark::none << 0 << "No agents active";
        QTest::newRow("working")
            << std::optional(AgentKind::claude) << true << Mark::workingCount << 2 << "Claude working, 2 sessions working";
        // A count of one needs the singular "session"; the row above covers the plural.
        QTest::newRow("one working")
            << std::optional(AgentKind::claude) << true << Mark::workingCount << 1 << "Claude working, 1 session working";
        QTest::newRow("needs you") << std::optional(AgentKind::codex) << false << Mark::attention << 0 << "Codex, needs you";
        QTest::newRow("idle") << std::optional(AgentKind::codex) << false << Mark::idleDot << 0 << "Codex, idle";
    }
    void collapsedNotchSaysWhatItsEarsShow()
    {
        QFETCH(std::optional<AgentKind>, agent);
        QFETCH(bool, working);
        QFETCH(SpokenFigures::GlanceMark, mark);
        QFETCH(int, count);
        QFETCH(QString, spoken);
        QCOMPARE(SpokenFigures::notchGlance(agent, working, mark, count), spoken);
    }

    void countBadgeIsSaidInWords()
    {
        // "0 of 1 working" has no noun to put in the plural, so the same form serves both counts,
        // and zero is said as a number.
        QCOMPARE(SpokenFigures::workingOf(0, 1), QStringLiteral("0 of 1 working"));
        QCOMPARE(SpokenFigures::workingOf(12, 30), QStringLiteral("12 of 30 working"));
    }
};

QTEST_MAIN(SpokenFiguresTest)
#include "tst_spokenfigures.moc"
