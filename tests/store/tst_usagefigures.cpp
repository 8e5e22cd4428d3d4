/*
 * Checks the numbers and texts of the usage page: axis tops and labels, month bars, the spark
 * cards with their series and trends, and the rows of the attention list. Most tests start from
 * raw buckets, run them through Analytics for daily points and totals, and hand those to the
 * functions under test; others build the inputs by hand to reach an edge case. The time is the
 * fixed value `now`, and the zone and locale are passed in as UTC and US English, so results don't
 * depend on the machine. Expected values are worked out from the bucket costs and token counts
 * given in each test.
 */
#include "store/usagepagefigures.h"

#include "core/textutil.h"
#include "store/limitwindows.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace UsagePageFigures;

namespace {

// Must be defined before `now`, whose initialiser calls day() and so reads this zone; globals of
// one source file are initialised in the order they are written.
const QTimeZone utc = QTimeZone::utc();
const QLocale enUS(QLocale::English, QLocale::UnitedStates);

Date day(int y, int m, int d, int h = 0)
{
    return Date::fromDateTime(QDateTime(QDate(y, m, d), QTime(h, 0), utc));
}

// "Now" of the spark tests: mid-afternoon, so today already has hours.
const Date now = day(2025, 6, 15, 15);

// Model and session are the same for each bucket, so tests tell buckets apart by hour, cost and
// tokens alone. The token order is input, output, cache read, cache write.
UsageBucket bucket(Date hour, double cost, qint64 input = 0, qint64 output = 0, qint64 cacheRead = 0,
                   qint64 cacheWrite = 0)
{
    UsageBucket b;
    b.hour = hour;
    b.cost = cost;
    b.input = input;
    b.output = output;
    b.cacheRead = cacheRead;
    b.cacheWrite = cacheWrite;
    b.model = QStringLiteral("claude-sonnet-4-5");
    b.sessionId = QStringLiteral("s1");
    return b;
}

// Day i of the current period (0 = its first day) at 10:00.
Date periodDay(TimeRange range, int i)
{
    // Adding multiples of 86400 seconds is exact because UTC has no clock changes. 10:00 also lies
    // before the 15:00 of `now`, so a bucket on the last day, today, isn't in the future.
    return Analytics::rangeStart(range, 0, now, utc).addSeconds(i * 86400.0 + 10 * 3600);
}

// Daily points, totals and weekly rates all come from the same buckets, range and `now`. They have
// to agree on the period's start, or the cards would describe different spans.
Sparks sparksOf(const QList<UsageBucket> &buckets, TimeRange range)
{
    SparkInputs in;
    in.range = range;
    in.daily = Analytics::daily(buckets, range, now, utc);
    in.totals = Analytics::totals(buckets, range, now, utc);
    in.weeklyRates = weeklyCacheRates(buckets, Analytics::rangeStart(range, 0, now, utc), now);
    return sparks(in, utc, enUS);
}

DayPoint monthPoint(int y, int m, double cost = 0)
{
    return DayPoint{day(y, m, 1), 0, cost};
}

PermissionRequest prompt(const QString &cwd, const QString &tool, Date received)
{
    PermissionRequest r;
    r.cwd = cwd;
    r.toolName = tool;
    r.receivedAt = received;
    return r;
}

// The last update is 300 seconds before `now`, which is where the "5m ago" in attentionDetails
// comes from. The folder name equals the id, so a row's title and id read the same.
AgentSession session(const QString &id, SessionStatus status, bool live = false, double cost = 0)
{
    AgentSession s;
    s.id = id;
    s.cwd = "/src/" + id;
    s.status = status;
    s.isLive = live;
    s.cost = cost;
    s.updatedAt = now.addSeconds(-300);
    return s;
}

// Reduces the list to its titles in display order, so one comparison covers which rows are
// present, how many there are and how they are sorted.
QStringList titles(const Attention &a)
{
    QStringList out;
    for (const AttentionRow &row : a.rows)
        out.append(row.title);
    return out;
}

} // namespace

using Days = QList<std::pair<int, double>>; // day of the period, cost

class TestUsageFigures : public QObject
{
    Q_OBJECT

private slots:
    // Covers text that is formatted with the default locale instead of the one passed in;
    // otherwise the expected dollar and date texts could differ per machine.
    void initTestCase() { QLocale::setDefault(enUS); }

    // The result lies above x even when x is itself a round number: 100 gives 120, while 97 gives
    // 100. Larger steps show in 183.4 to 200, 2.3 to 2.5 and 4321 to 5000. Values under 1,
    // negative ones, NaN and both infinities fall back to 1.2, so an axis has a finite top above
    // zero.
    void niceCeilSteps_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("expected");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        const QList<std::pair<double, double>> rows{
            {0, 1.2},     {1, 1.2},       {9.6, 10},       {10, 12},       {97, 100},     {100, 120},
            {183.4, 200}, {960, 1000},    {1000, 1200},    {4321, 5000},   {0.4, 1.2},    {-50, 1.2},
            {1e6, 1.2e6}, {9.99e5, 1e6}, {nan, 1.2},     {inf, 1.2},     {-inf, 1.2},   {2.3, 2.5}};
        for (const auto &[x, expected] : rows)
            QTest::addRow("%g", x) << x << expected;
    }
    void niceCeilSteps()
    {
        QFETCH(double, x);
        QFETCH(double, expected);
        // QCOMPARE on doubles allows a tiny relative error, so products such as 1.2 times a power
        // needn't match to the last bit. An expected 0 still has to be met exactly.
        QCOMPARE(niceCeil(x), expected);
    }

    void exactPowersOfTenNeverComeOutOneLow()
    {
        // At an exact power the steps start from that power: 10^k gives
        // 1.2 × 10^k, and just below it the top is 10^k itself, never less than x.
        double power = 1;
        // Powers of ten up to 10^15 are exact in a double, so `power` gathers no error in the
        // loop. An exponent taken from a logarithm can land just under a whole number, and these
        // inputs would reveal it.
        for (int k = 0; k <= 15; ++k, power *= 10) {
            QCOMPARE(niceCeil(power), 1.2 * power);
            // k = 0 is left out because the scale doesn't shrink below 1: the rows above expect
            // 1.2 for 0.4, not a smaller step.
            if (k > 0)
                QCOMPARE(niceCeil(power * 0.999), power);
        }
    }

    // Six labels run from the top down to zero in fifths of the top. With a top of 120 the step is
    // 24, shown in whole dollars; with 2.5 the step is 0.50, so cents are needed to keep
    // neighbours distinct.
    void axisLabelTexts_data()
    {
        QTest::addColumn<double>("top");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no spend") << 1.2 << QStringList{"$1.20", "$0.96", "$0.72", "$0.48", "$0.24", "$0.00"};
        QTest::newRow("100") << 100.0 << QStringList{"$100", "$80", "$60", "$40", "$20", "$0"};
        QTest::newRow("120") << 120.0 << QStringList{"$120", "$96", "$72", "$48", "$24", "$0"};
        QTest::newRow("no grouping") << 5000.0 << QStringList{"$5000", "$4000", "$3000", "$2000", "$1000", "$0"};
        QTest::newRow("steps below a dollar") << 2.5 << QStringList{"$2.50", "$2.00", "$1.50", "$1.00", "$0.50", "$0.00"};
        // The exact values are 6, 4.8, 3.6, 2.4, 1.2 and 0. Cutting off the cents keeps six
        // different labels, while rounding would give 5, 4, 2 and 1 in between.
        QTest::newRow("truncated, yet distinct") << 6.0 << QStringList{"$6", "$4", "$3", "$2", "$1", "$0"};
    }
    void axisLabelTexts()
    {
        QFETCH(double, top);
        QFETCH(QStringList, expected);
        QCOMPARE(axisLabels(top), expected);
    }

    // Points carry the first day of their month, but the label has to end on the last day of the
    // final month. The two February rows pin its length: 29 days in 2024, 28 in 2025. Without
    // points the label is empty.
    void rangeLabels_data()
    {
        QTest::addColumn<QList<DayPoint>>("points");
        QTest::addColumn<QString>("expected");
        QList<DayPoint> six, year, leap, plainFebruary;
        for (int m = 7; m <= 12; ++m)
            six.append(monthPoint(2025, m));
        for (int m = 1; m <= 12; ++m)
            year.append(monthPoint(2025, m));
        leap = {monthPoint(2023, 12), monthPoint(2024, 1), monthPoint(2024, 2)};
        plainFebruary = {monthPoint(2024, 12), monthPoint(2025, 1), monthPoint(2025, 2)};
        QTest::newRow("6M") << six << "Jul 01, 2025 - Dec 31, 2025";
        QTest::newRow("1Y") << year << "Jan 01, 2025 - Dec 31, 2025";
        QTest::newRow("leap February") << leap << "Dec 01, 2023 - Feb 29, 2024";
        QTest::newRow("plain February") << plainFebruary << "Dec 01, 2024 - Feb 28, 2025";
        QTest::newRow("no points") << QList<DayPoint>() << "";
    }
    void rangeLabels()
    {
        QFETCH(QList<DayPoint>, points);
        QFETCH(QString, expected);
        QCOMPARE(rangeLabel(points, utc, enUS), expected);
    }

    void barsOfTheStoreMonths()
    {
        // Twelve months from the store's series: the last is the current month,
        // the label ends on its last day and the axis sits above the costliest.
        const Date december = day(2025, 12, 15, 12);
        // The 97 in March sets the axis top of 100, and 97 + 3.5 makes the total of 100.5. The 40
        // from November 2024 is too old for a bar and serves only as the previous period's cost.
        const QList<UsageBucket> buckets{bucket(day(2025, 3, 4, 9), 97), bucket(day(2025, 12, 2, 9), 3.5),
                                         bucket(day(2024, 11, 20, 9), 40)};
        const QList<DayPoint> months = Analytics::monthly(buckets, monthCount(TimeRange::y1), december, utc);
        // The two series cover different spans: the bars are calendar months from January 1, the
        // totals a period that starts on December 16, 2024. The buckets are placed so that both
        // see the same 100.5.
        const PeriodTotals totals = Analytics::totals(buckets, TimeRange::y1, december, utc);
        const Bars b = bars(months, totals, utc, enUS);
        QCOMPARE(b.points.size(), 12);
        QCOMPARE(b.rangeLabel, QString("Jan 01, 2025 - Dec 31, 2025"));
        QCOMPARE(b.vsText, QString("vs previous 12 months"));
        QCOMPARE(b.axisTop, 100.0);
        QCOMPARE(b.total, 100.5);
        QCOMPARE(b.totalText, QString("$100.50"));
        QCOMPARE(b.months.first(), QString("Jan"));
        QCOMPARE(b.tipMonths.last(), QString("Dec 2025"));
        QCOMPARE(b.tipCosts.last(), QString("$3.50"));
        // 40 fell in the 365 days before the current period's start (Dec 16, 2024).
        QCOMPARE(b.delta, (100.5 - 40) / 40 * 100);
    }

    // With no cost at all the axis still gets the top 1.2, so bar heights have a divisor above
    // zero and the labels stay distinct.
    void barsWithoutSpend()
    {
        QList<DayPoint> months;
        for (int m = 7; m <= 12; ++m)
            months.append(monthPoint(2025, m));
        const Bars b = bars(months, PeriodTotals{}, utc, enUS);
        QCOMPARE(b.axisTop, 1.2);
        QCOMPARE(b.axisLabels, (QStringList{"$1.20", "$0.96", "$0.72", "$0.48", "$0.24", "$0.00"}));
        QCOMPARE(b.delta, 0.0);
        QCOMPARE(b.tipCosts.last(), QString("$0.00"));
        QCOMPARE(barHeight(0, b.axisTop, 230), 6.0);

        // A rise from nothing has no percentage: 12 against a previous 0 would divide by zero, so
        // the change is reported as 0.
        PeriodTotals fromNothing;
        fromNothing.current.cost = 12;
        QCOMPARE(bars(months, fromNothing, utc, enUS).delta, 0.0);
    }

    // Ranges shorter than three months still get three bars; only the six-month and one-year
    // ranges show more.
    void monthCounts()
    {
        const QList<std::pair<TimeRange, int>> rows{
            {TimeRange::d7, 3}, {TimeRange::w4, 3}, {TimeRange::m3, 3}, {TimeRange::m6, 6}, {TimeRange::y1, 12}};
        for (const auto &[range, months] : rows)
            QCOMPARE(monthCount(range), months);
    }

    // Height is cost over axis top times the full height: 60 / 120 * 230 = 115. Six is the least
    // height, so 0.01, which would come to about 0.02, stays visible. NaN and an axis top of 0
    // give the same minimum.
    void barHeights()
    {
        QCOMPARE(barHeight(60, 120, 230), 115.0);
        QCOMPARE(barHeight(0.01, 120, 230), 6.0);
        QCOMPARE(barHeight(std::numeric_limits<double>::quiet_NaN(), 120, 230), 6.0);
        QCOMPARE(barHeight(5, 0, 230), 6.0);
    }

    void periodWithoutUsage()
    {
        const Sparks s = sparksOf({}, TimeRange::m6);
        QCOMPARE(s.spend.value, QString("$0.00"));
        QCOMPARE(s.spend.delta, 0.0);
        QCOMPARE(s.spend.note, QString("vs previous 6M"));
        QCOMPARE(s.spend.series.size(), 182);

        // With each day at zero the tie goes to the earliest, day 0. The series ends on the peak,
        // so it holds that single point.
        QCOMPARE(s.peak.value, QString("$0.00"));
        QCOMPARE(s.peak.note, QString("on Dec 16")); // 181 days before Jun 15, 2025
        QCOMPARE(s.peak.series, QList<double>{0});

        // No bucket means no weekly rate, so the series falls back to one value per day: 182
        // zeros.
        QCOMPARE(s.cacheHit.value, QString("0.0%"));
        QCOMPARE(s.cacheHit.series, QList<double>(182, 0));

        QCOMPARE(s.tokens.value, QString("0"));
        QCOMPARE(s.tokens.delta, 0.0);
        // The token series has 40 points although the period has 182 days, so its length must not
        // be taken for a day count.
        QCOMPARE(s.tokens.series, QList<double>(40, 0));
    }

    // Output tokens don't count for the cache rate: 600 / (300 + 600 + 100). Spend and tokens
    // report no change because the previous period is empty, but the cache change is a plain
    // difference in percentage points, 60 - 0.
    void usageOnlyInTheCurrentPeriod()
    {
        // 600 of 1000 cacheable tokens were reads: 60 %.
        const Sparks s = sparksOf({bucket(periodDay(TimeRange::m6, 3), 8, 300, 50, 600, 100)}, TimeRange::m6);
        QCOMPARE(s.spend.delta, 0.0);
        QCOMPARE(s.tokens.delta, 0.0);
        QCOMPARE(s.cacheHit.value, QString("60.0%"));
        QCOMPARE(s.cacheHit.delta, 60.0);
        QCOMPARE(s.cacheHit.series, QList<double>{60});
    }

    // The series covers the days up to and including the peak, at most 30: a peak on day 10 gives
    // 11 points, one on day 100 gives 30. The trend compares the cost of the period's second half
    // with its first, and is 0 when the first half cost nothing.
    void peakDays_data()
    {
        QTest::addColumn<TimeRange>("range");
        QTest::addColumn<Days>("costs");
        QTest::addColumn<int>("peakIndex");
        QTest::addColumn<int>("seriesLength");
        QTest::addColumn<double>("trend");
        // Days 10, 20 and 2 all lie in the first 91 of 182 days, so the second half is empty and
        // the trend is -100. Of the two days that cost 5, day 10 wins.
        QTest::newRow("equal maxima: the earliest") << TimeRange::m6 << Days{{10, 5}, {20, 5}, {2, 1}} << 10 << 11
                                                    << -100.0;
        QTest::newRow("peak on day 0") << TimeRange::m6 << Days{{0, 9}} << 0 << 1 << -100.0;
        QTest::newRow("more than 30 days before") << TimeRange::m6 << Days{{100, 7}, {99, 1}} << 100 << 30 << 0.0;
        // 91 days: 45 + 45, the middle day 45 in neither half.
        QTest::newRow("n = 91") << TimeRange::m3 << Days{{45, 50}, {0, 1}, {90, 3}} << 45 << 30 << 200.0;
        QTest::newRow("n = 91, first half empty") << TimeRange::m3 << Days{{45, 50}, {90, 3}} << 45 << 30 << 0.0;
        // 365 days: 182 + 182, the middle day 182 in neither half.
        QTest::newRow("n = 365") << TimeRange::y1 << Days{{182, 50}, {181, 2}, {183, 1}} << 182 << 30 << -50.0;
    }
    void peakDays()
    {
        QFETCH(TimeRange, range);
        QFETCH(Days, costs);
        QFETCH(int, peakIndex);
        QFETCH(int, seriesLength);
        QFETCH(double, trend);
        QList<UsageBucket> buckets;
        for (const auto &[d, cost] : costs)
            buckets.append(bucket(periodDay(range, d), cost));
        const QList<DayPoint> daily = Analytics::daily(buckets, range, now, utc);
        const Peak peak = peakDay(daily);
        QCOMPARE(peak.index, qsizetype(peakIndex));
        // sparksOf builds its own daily points from the same buckets and range, so peakDay above
        // and the card must find the same day.
        const Sparks s = sparksOf(buckets, range);
        QCOMPARE(s.peak.series.size(), qsizetype(seriesLength));
        QCOMPARE(s.peak.series.last(), peak.cost); // the sparkline ends on the peak
        QCOMPARE(s.peak.delta, trend);
        QCOMPARE(s.peak.note,
                 "on " + QLocale(enUS).toString(Analytics::localDate(daily[peakIndex].date, utc), "MMM d"));
    }

    // Halves are sums, not averages: 1 + 2 = 3 and 8 + 16 = 24, with the middle 4 in neither. Both
    // sides cover equally many days, so their ratio is still a fair trend. Empty input gives zeros
    // and index 0, so an index of 0 doesn't prove that a day exists.
    void halvesSkipTheMiddleDay()
    {
        QList<DayPoint> five;
        for (int i = 0; i < 5; ++i)
            five.append(DayPoint{day(2025, 1, i + 1), 0, double(1 << i)}); // 1 2 4 8 16
        const Halves h = halves(five);
        QCOMPARE(h.first, 3.0);
        QCOMPARE(h.second, 24.0);
        QCOMPARE(halves({}).first, 0.0);
        QCOMPARE(peakDay({}).index, qsizetype(0));
    }

    // Weeks are counted in blocks of seven days from the start, and tokens are summed per week
    // before dividing, not averaged over buckets. The start is included and the end isn't. Weeks
    // without buckets are skipped, so a position in the result is not a week number: here the
    // third value belongs to week 3.
    void weeklyRates()
    {
        const Date start = day(2025, 6, 1);
        const Date end = day(2025, 6, 29);
        const QList<UsageBucket> buckets{
            bucket(start, 0, 100, 0, 300, 0),                        // week 0: 75 %
            bucket(start.addSeconds(6 * 86400 + 23 * 3600), 0, 100), // still week 0: 300 / 500 = 60 %
            bucket(start.addSeconds(7 * 86400), 0, 0, 900),          // week 1: output only, 0 %
            // week 2 empty: no value
            bucket(start.addSeconds(21 * 86400), 0, 50, 0, 50, 0),   // week 3: 50 %
            bucket(start.addSeconds(-3600), 0, 0, 0, 999, 0),        // before the start
            bucket(end, 0, 0, 0, 999, 0),                            // at now
        };
        QCOMPARE(weeklyCacheRates(buckets, start, end), (QList<double>{60, 0, 50}));
        QCOMPARE(weeklyCacheRates({}, start, end), QList<double>());
        // Swapped bounds describe an empty span and give an empty list.
        QCOMPARE(weeklyCacheRates(buckets, end, start), QList<double>());
    }

    void cacheSparkFallsBackToUsedDays()
    {
        // Weekly rates exist: they are the series, not the days.
        const Sparks weekly = sparksOf({bucket(periodDay(TimeRange::m3, 1), 1, 10, 0, 30)}, TimeRange::m3);
        QCOMPARE(weekly.cacheHit.series, QList<double>{75});
        // No weekly rates are set here, so the series is built from the days: 0 for the one
        // without tokens, 1 for the one with 5.
        SparkInputs in;
        in.daily = {DayPoint{day(2025, 1, 1), 0, 0}, DayPoint{day(2025, 1, 2), 5, 0}};
        QCOMPARE(sparks(in, utc, enUS).cacheHit.series, (QList<double>{0, 1}));
    }

    void tokenChanges()
    {
        const TimeRange r = TimeRange::m3;
        // Period offset 1 is the one before the current, and an hour after its start is safely
        // inside it.
        const Date previousDay = Analytics::rangeStart(r, 1, now, utc).addSeconds(3600);
        const Sparks rise = sparksOf({bucket(previousDay, 0, 100), bucket(periodDay(r, 5), 0, 250)}, r);
        QCOMPARE(rise.tokens.delta, 150.0);
        QCOMPARE(rise.tokens.value, QString("250"));
        const Sparks fall = sparksOf({bucket(previousDay, 0, 3), bucket(periodDay(r, 5), 0, 1)}, r);
        // Written as the formula because -66.66... has no exact decimal form; the 100 to 250 case
        // above comes out at a whole 150.
        QCOMPARE(fall.tokens.delta, (1.0 - 3.0) / 3.0 * 100);
        QCOMPARE(tokenChange(0, 500), 0.0);
        QCOMPARE(changeOrZero(0, 500), 0.0);
        // The first argument is the previous value, the second the current one: 10 down to 5 is
        // -50 percent.
        QCOMPARE(changeOrZero(10, 5), -50.0);
    }

    // y grows downwards, so 0 is the top of the box and 50 the bottom. The value range starts at
    // zero: with 2 and 4, the 2 sits halfway up at y = 25. A single value becomes two points, so
    // there is a line to draw, and a series of zeros must not divide by its own maximum.
    void sparkPointsStayFinite_data()
    {
        QTest::addColumn<QList<double>>("series");
        QTest::addColumn<QList<QPointF>>("expected"); // in a 100 × 50 box
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("empty") << QList<double>() << QList<QPointF>();
        QTest::newRow("all zeros lie on the bottom")
            << QList<double>{0, 0, 0} << QList<QPointF>{{0, 50}, {50, 50}, {100, 50}};
        QTest::newRow("one point: flat across") << QList<double>{7} << QList<QPointF>{{0, 0}, {100, 0}};
        QTest::newRow("one zero: flat on the bottom") << QList<double>{0} << QList<QPointF>{{0, 50}, {100, 50}};
        QTest::newRow("domain from zero") << QList<double>{2, 4} << QList<QPointF>{{0, 25}, {100, 0}};
        QTest::newRow("negative values widen it") << QList<double>{-2, 2} << QList<QPointF>{{0, 50}, {100, 0}};
        QTest::newRow("non-finite counts as zero") << QList<double>{nan, 10} << QList<QPointF>{{0, 50}, {100, 0}};
    }
    void sparkPointsStayFinite()
    {
        QFETCH(QList<double>, series);
        QFETCH(QList<QPointF>, expected);
        QCOMPARE(sparkPoints(series, QSizeF(100, 50)), expected);
    }

    // Ages are rounded down to whole units, so 61 seconds read as 1m. Times ahead of `now`, as
    // with clocks that differ a little, count as "just now" instead of turning negative.
    void ages()
    {
        QCOMPARE(agoText(now.addSeconds(-59), now), QString("just now"));
        QCOMPARE(agoText(now.addSeconds(30), now), QString("just now"));
        QCOMPARE(agoText(now.addSeconds(-61), now), QString("1m ago"));
        QCOMPARE(agoText(now.addSeconds(-7200), now), QString("2h ago"));
    }

    // Prompts come first, at most three of them, then limits at or above the threshold; waiting
    // sessions only fill the list up to three rows. The alert count covers prompts and hot limits
    // but not sessions, and counts prompts beyond the three shown.
    void attentionRows_data()
    {
        QTest::addColumn<int>("prompts");
        QTest::addColumn<double>("fiveHourPercent");
        QTest::addColumn<QList<double>>("codexPercents");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<QList<AgentSession>>("sessions");
        QTest::addColumn<QString>("trailing");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("button");

        // A session counts as waiting when it needs the user, or when it is idle but live. That
        // picks a, c, e and f and skips b and d; f then falls off the end because three rows are
        // full.
        const QList<AgentSession> waiting{session("a", SessionStatus::needsYou), session("b", SessionStatus::working),
                                          session("c", SessionStatus::idle, true), session("d", SessionStatus::idle),
                                          session("e", SessionStatus::needsYou), session("f", SessionStatus::needsYou)};
        QTest::newRow("nothing pending") << 0 << 10.0 << QList<double>{20} << 80.0 << QList<AgentSession>{}
                                         << "0 alerts" << QStringList{"All clear"} << "Open session board";
        QTest::newRow("five prompts") << 5 << 0.0 << QList<double>{} << 80.0 << waiting << "5 alerts"
                                      << QStringList{"web", "web", "web"} << "Review permissions";
        QTest::newRow("one prompt, sessions waiting")
            << 1 << 0.0 << QList<double>{} << 80.0 << waiting << "1 alert" << QStringList{"web", "a", "c"}
            << "Review permissions";
        QTest::newRow("only waiting sessions") << 0 << 0.0 << QList<double>{} << 80.0 << waiting << "0 alerts"
                                               << QStringList{"a", "c", "e"} << "Open session board";
        // The comparison includes the threshold: 80 is hot at 80, while 79.9 is not.
        QTest::newRow("percent equal to the threshold is hot")
            << 0 << 80.0 << QList<double>{80, 79.9} << 80.0 << QList<AgentSession>{} << "2 alerts"
            << QStringList{"Claude 5h window", "Codex 5H window"} << "Open session board";
        QTest::newRow("threshold 0") << 0 << 0.0 << QList<double>{0, 0} << 0.0 << waiting << "3 alerts"
                                     << QStringList{"Claude 5h window", "Codex 5H window", "Codex 7D window"}
                                     << "Open session board";
        QTest::newRow("prompts and limits: six rows")
            << 4 << 95.0 << QList<double>{90, 99} << 80.0 << waiting << "7 alerts"
            << QStringList{"web", "web", "web", "Claude 5h window", "Codex 5H window", "Codex 7D window"}
            << "Review permissions";
    }
    void attentionRows()
    {
        QFETCH(int, prompts);
        QFETCH(double, fiveHourPercent);
        QFETCH(QList<double>, codexPercents);
        QFETCH(double, threshold);
        QFETCH(QList<AgentSession>, sessions);
        QFETCH(QString, trailing);
        QFETCH(QStringList, titles);
        QFETCH(QString, button);

        AttentionInputs in;
        for (int i = 0; i < prompts; ++i)
            in.permissions.append(prompt("/src/web", "Bash", now.addSeconds(-90)));
        in.fiveHour.percent = fiveHourPercent;
        in.fiveHour.label = "5H";
        // Labels are paired with the percentages by position, so a data row may give at most two
        // of them.
        const QStringList labels{"5H", "7D"};
        for (qsizetype i = 0; i < codexPercents.size(); ++i)
            in.codexWindows.append(LimitWindow{codexPercents[i], std::nullopt, labels[i], false});
        in.settings.limitWarningPercent = threshold;
        in.sessions = sessions;
        in.now = now;
        const Attention a = attention(in, utc, enUS);
        QCOMPARE(a.trailing, trailing);
        // The QStringList fetched above hides the helper of the same name, hence the leading `::`.
        QCOMPARE(::titles(a), titles);
        QCOMPARE(a.buttonText, button);
        QCOMPARE(a.reviewPermissions, prompts > 0);
    }

    // A Codex window Codex reported out of range shows clamped and unlabelled.
    void attentionShowsCodexLimitsClamped()
    {
        AttentionInputs in;
        // 1e308 is cut to 100 and -50 raised to 0. A length of -1 minutes yields no label, while
        // 300 minutes become 5H.
        in.codexWindows = LimitWindows::codexWindows(
            RateLimits{RateWindow{1e308, -1, std::nullopt}, RateWindow{-50, 300, std::nullopt}, now}, now);
        in.settings.limitWarningPercent = 0;
        in.now = now;
        QList<AttentionRow> rows = attention(in, utc, enUS).rows;
        // A threshold of 0 makes the other agent's window hot as well, even at 0 percent, so its
        // row is dropped before counting.
        rows.removeIf([](const AttentionRow &row) { return row.kind != AttentionRow::Kind::codex; });
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].title, QString("Codex window"));
        QCOMPARE(rows[0].detail, QString("100% used"));
        QCOMPARE(rows[1].title, QString("Codex 5H window"));
        QCOMPARE(rows[1].detail, QString("0% used"));
    }

    void attentionDetails()
    {
        AttentionInputs in;
        in.permissions = {prompt("/src/<b>web&co", "Bash", now.addSeconds(-20)),
                          prompt("/src/api/", "Edit", now.addSeconds(-3 * 3600))};
        in.fiveHour = LimitWindow{91.6, day(2025, 6, 15, 17), "5H", true};
        in.codexWindows = {LimitWindow{88.2, std::nullopt, "7D", false}};
        AgentSession waiting = session("w", SessionStatus::needsYou, false, 12.5);
        waiting.agent = AgentKind::codex;
        in.sessions = {waiting};
        in.settings.monthlyBudget = 150;
        in.monthForecast = 1234.5;
        in.now = now;
        const Attention a = attention(in, utc, enUS);
        // 1234.5 appears as $1,234, without cents and with a thousands separator, unlike the axis
        // labels, which have none.
        QCOMPARE(a.forecast, QString("$1,234"));
        QCOMPARE(a.forecastNote, QString::fromUtf8("Projected spend this month \u00b7 budget $150.00"));
        QCOMPARE(a.rows.size(), 4); // two prompts and two limits: no place left for the session
        // The title is the last folder of the path, kept as plain text with its markup characters.
        // The trailing slash of "/src/api/" below doesn't lead to an empty title.
        QCOMPARE(a.rows[0].title, QString("<b>web&co"));
        // Expected through TextUtil::isolated as well, since the tool name is wrapped by it before
        // it joins the sentence; a bare "Bash" would not match.
        QCOMPARE(a.rows[0].detail, TextUtil::isolated("Bash") + QString::fromUtf8(" permission \u2022 just now"));
        QCOMPARE(a.rows[0].tag, QString("Review"));
        QCOMPARE(a.rows[0].id, in.permissions[0].id.toString(QUuid::WithoutBraces));
        QCOMPARE(a.rows[1].title, QString("api"));
        QCOMPARE(a.rows[1].detail, TextUtil::isolated("Edit") + QString::fromUtf8(" permission \u2022 3h ago"));
        // ICU writes a narrow no-break space before "PM".
        QCOMPARE(QString(a.rows[2].detail).replace(QChar(0x202f), u' '),
                 QString::fromUtf8("92% used \u2022 resets 5:00 PM"));
        QCOMPARE(a.rows[2].tag, QString("Limit"));
        // This window has no reset time and false as its last member, so the text ends after the
        // percentage. The other window, with true and no time, reads "resets soon" further down.
        QCOMPARE(a.rows[3].title, QString("Codex 7D window"));
        QCOMPARE(a.rows[3].detail, QString("88% used"));

        // Clearing the prompts and the codex windows leaves one limit row, which is hot only
        // because the threshold is now 0. That frees a place for the waiting session, whose tag is
        // its cost.
        in.permissions.clear();
        in.fiveHour = LimitWindow{0, std::nullopt, "5H", true};
        in.codexWindows.clear();
        in.settings.limitWarningPercent = 0;
        const Attention open = attention(in, utc, enUS);
        QCOMPARE(open.rows[0].detail, QString::fromUtf8("0% used \u2022 resets soon"));
        QCOMPARE(open.rows[1].title, QString("w"));
        QCOMPARE(open.rows[1].detail, QString::fromUtf8("Codex waiting for input \u2022 5m ago"));
        QCOMPARE(open.rows[1].tag, QString("$12.50"));
        QCOMPARE(open.rows[1].id, QString("w"));
    }
};

QTEST_MAIN(TestUsageFigures)
#include "tst_usagefigures.moc"
