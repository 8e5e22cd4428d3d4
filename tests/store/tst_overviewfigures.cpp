/*
 * Checks the numbers and texts of the overview page: tiles, metrics, charts, heat maps, streaks,
 * project rows, the recent feed and the live list. Small builders make buckets and sessions with a
 * few chosen values, so that expected results can be worked out by hand, and instants are given as
 * local wall time in a named zone. Most tests call one OverviewFigures function directly. The last
 * test ties them together: it makes a large repeatable history and requires pageUsage, which
 * gathers the figures in one walk, to equal the separate functions exactly. The default locale set
 * in initTestCase must be in place before the text comparisons run.
 */
#include "store/overviewfigures.h"

#include "core/pricing.h"
#include "core/textutil.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace OverviewFigures;

namespace {

// Takes wall-clock time in the given zone, so the same arguments with another zone name a
// different instant. Midnight is the default.
Date at(const char *zoneId, int y, int mo, int d, int h = 0, int mi = 0)
{
    return Date::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone(zoneId)));
}

// Output is the one token class set here, so a bucket's token total equals that argument unless a
// test fills in the other classes afterwards. Cost is independent of the tokens and stays 0 unless
// given.
UsageBucket bucket(Date hour, qint64 output, const QString &session = QStringLiteral("s1"),
                   const QString &model = QStringLiteral("claude-sonnet-4-5"), double cost = 0)
{
    UsageBucket b;
    b.hour = hour;
    b.model = model;
    b.sessionId = session;
    b.project = QStringLiteral("p");
    b.output = output;
    b.cost = cost;
    return b;
}

// The folder ends in the id, which is why the feed tests below expect the id as the project part
// of a title.
AgentSession session(const QString &id, SessionStatus status, Date updated, const QString &title = {},
                     double cost = 0)
{
    AgentSession s;
    s.id = id;
    s.status = status;
    s.updatedAt = updated;
    s.startedAt = updated;
    s.title = title;
    s.cwd = "/home/u/" + id;
    s.cost = cost;
    return s;
}


// Compares cost with plain ==, on purpose stricter than QCOMPARE, which accepts a small relative
// difference between doubles. Adding the same costs in another order can already make this false.
bool same(const Totals &a, const Totals &b)
{
    return a.input == b.input && a.output == b.output && a.cacheRead == b.cacheRead && a.cacheWrite == b.cacheWrite
        && a.cost == b.cost;
}

// Two years of random whole-hour buckets up to a day past now: several projects
// (and none), sessions that change project, four models and both agents.
QList<UsageBucket> history(Date now, quint32 seed)
{
    // A fixed seed gives the same sequence on each run, so a failure can be repeated. Adding,
    // removing or reordering the draws below changes the whole history.
    QRandomGenerator random(seed);
    const QStringList projects{"web", "api", "", "docs", "cli", "infra", "site", "tools"};
    const QStringList models{"claude-opus-4-5", "claude-sonnet-4-5", "gpt-5-codex", "unknown-model"};
    // Rounds now down to the hour and adds a day. With now at 12:30, the latest possible bucket
    // starts at 12:00 tomorrow, so the history holds future buckets that the figures have to leave
    // out.
    const double lastHour = std::floor(now.unix() / 3600) * 3600 + 24 * 3600;
    QList<UsageBucket> buckets;
    for (int i = 0; i < 6000; ++i) {
        UsageBucket b;
        // The draw runs from 0 to 17567 hours back from lastHour, so hours repeat and the list is
        // in no time order.
        b.hour = Date::fromUnix(lastHour - 3600.0 * random.bounded(2 * 366 * 24));
        b.agent = random.bounded(3) ? AgentKind::claude : AgentKind::codex;
        b.model = models[random.bounded(models.size())];
        // Project and session are drawn separately, so one session id turns up under several
        // projects. With 400 ids for 6000 buckets, counting sessions needs real deduplication.
        b.project = projects[random.bounded(projects.size())];
        b.sessionId = QStringLiteral("s%1").arg(random.bounded(400));
        b.input = random.bounded(5000);
        b.output = random.bounded(3000);
        b.cacheRead = random.bounded(90000);
        b.cacheWrite = random.bounded(7000);
        // Fractional costs make the sums sensitive to the order of addition, which the exact
        // comparison in the last test relies on.
        b.cost = random.generateDouble() * 3;
        buckets.append(b);
    }
    return buckets;
}

} // namespace

class TestOverviewFigures : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the other tests. Expected texts such as "$1,000,000,000" and "Mar
    // 31" depend on this locale; without it they would follow the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void limitLevelsAtTheirThresholds_data()
    {
        using L = OverviewFigures::LimitLevel;
        QTest::addColumn<double>("used");
        QTest::addColumn<L>("level");
        // A level begins at its threshold, not after it: 0.549 is still fine and 0.55 is warming.
        // Usage above 1 has no level of its own and stays critical.
        const QList<std::tuple<const char *, double, L>> rows = {
            {"none", 0, L::fine},           {"just under 55 %", 0.549, L::fine}, {"55 %", 0.55, L::warming},
            {"69.9 %", 0.699, L::warming},  {"70 %", 0.70, L::warm},            {"80 %", 0.80, L::hot},
            {"89.9 %", 0.899, L::hot},      {"90 %", 0.90, L::critical},        {"all", 1.0, L::critical},
            {"over", 1.4, L::critical}};
        for (const auto &[name, used, level] : rows)
            QTest::newRow(name) << used << level;
    }
    void limitLevelsAtTheirThresholds()
    {
        QFETCH(double, used);
        QFETCH(OverviewFigures::LimitLevel, level);
        QCOMPARE(OverviewFigures::limitLevel(used), level);
    }

    void tileTexts_data()
    {
        QTest::addColumn<double>("budget");
        QTest::addColumn<double>("cost");
        QTest::addColumn<qint64>("tokens");
        QTest::addColumn<double>("tokenTarget");
        QTest::addColumn<qint64>("sessions");
        QTest::addColumn<double>("sessionTarget");
        QTest::addColumn<QStringList>("expected"); // spend sub, left, right; token sub, left, right; session sub, left, right

        // With nothing used, the whole amount is left: 200 - 0 dollars, 500M - 0 tokens and 120 -
        // 0 sessions.
        QTest::newRow("defaults, nothing used") << 200.0 << 0.0 << qint64(0) << 5e8 << qint64(0) << 120.0
            << QStringList{"of $200.00", "$200.00 left by Mar 31", "0%", "of 500.0M", "500.0M short of target", "0%",
                           "of 120", "120 more to reach goal", "0%"};
        // The spend text switches to the excess, 250 - 200 = 50, and the percentages may pass 100:
        // 250/200 is 125%, and 130/120 is 108.3%, shown as 108%.
        QTest::newRow("over budget, targets reached") << 200.0 << 250.0 << qint64(6e8) << 5e8 << qint64(130) << 120.0
            << QStringList{"of $200.00", "$50.00 over budget", "125%", "of 500.0M", "Target reached", "120%",
                           "of 120", "Goal reached", "108%"};
        // Spending exactly the budget isn't over it yet. The token gap is 500,000,000 - 1,234,567
        // = 498,765,433, shown as 498.8M, and 3 of 120 sessions is 2.5%, which rounds up to 3%.
        QTest::newRow("exactly the budget") << 200.0 << 200.0 << qint64(1'234'567) << 5e8 << qint64(3) << 120.0
            << QStringList{"of $200.00", "$0.00 left by Mar 31", "100%", "of 500.0M", "498.8M short of target", "0%",
                           "of 120", "117 more to reach goal", "3%"};
        // A zero budget or target can't be a divisor, so progress reads 0% even with 75 dollars
        // spent. It also counts neither as exceeded nor as reached.
        QTest::newRow("zero budget and targets") << 0.0 << 75.0 << qint64(900) << 0.0 << qint64(4) << 0.0
            << QStringList{"of $0.00", "$0.00 left by Mar 31", "0%", "of 0", "0 short of target", "0%", "of 0",
                           "0 more to reach goal", "0%"};
        // A target of 1e300 doesn't fit a 64-bit integer, so the text shows it capped at 9.2e18.
        // The session gap ends in ...999, a value a double can't hold at that size, so the one
        // session is taken off in integer arithmetic after the cap.
        QTest::newRow("tiny budget, huge target") << 0.01 << 1e9 << qint64(5) << 1e300 << qint64(1) << 1e300
            << QStringList{"of $0.01", "$1,000,000,000 over budget", "10000000000000%", "of 9200000000.0B",
                           "9200000000.0B short of target", "0%", "of 9200000000000000000",
                           "9199999999999999999 more to reach goal", "0%"};
    }

    void tileTexts()
    {
        QFETCH(double, budget);
        QFETCH(double, cost);
        QFETCH(qint64, tokens);
        QFETCH(double, tokenTarget);
        QFETCH(qint64, sessions);
        QFETCH(double, sessionTarget);
        QFETCH(QStringList, expected);

        AppSettings settings;
        settings.monthlyBudget = budget;
        settings.monthlyTokenTarget = tokenTarget;
        settings.monthlySessionTarget = sessionTarget;
        MonthInputs in;
        in.month.cost = cost;
        in.month.output = tokens;
        in.sessionsThisMonth = sessions;
        // A day in the middle of March, so the deadline in the spend text must be worked out as
        // Mar 31 and not taken from now.
        in.now = at("America/New_York", 2025, 3, 12, 15);
        const Tiles t = tiles(in, settings, QTimeZone("America/New_York"));
        const QStringList got{t.spend.sub,  t.spend.left,  t.spend.right,    t.tokens.sub,  t.tokens.left,
                              t.tokens.right, t.sessions.sub, t.sessions.left, t.sessions.right};
        QCOMPARE(got, expected);
        // The texts alone could hide a NaN or infinity in the progress value itself, which plain
        // division by the zero budget would give.
        QVERIFY(std::isfinite(t.spend.progress));
    }

    // The state changes at 75% of the warning level and at the level itself. For a warning at 80,
    // Watch starts at 0.75 * 80 = 60 and Critical at 80. The distance is given in percentage
    // points, 80 - 59.9 = 20.1, and a distance of zero reads as over. With a warning of 0, even no
    // usage is Critical.
    void fiveHourTile_data()
    {
        QTest::addColumn<double>("used");
        QTest::addColumn<double>("warning");
        QTest::addColumn<QStringList>("expected"); // value, sub, left, right
        QTest::newRow("healthy") << 59.9 << 80.0 << QStringList{"59.9%", "warning at 80%", "20.1 pp below", "Healthy"};
        QTest::newRow("watch at 75 %") << 60.0 << 80.0 << QStringList{"60.0%", "warning at 80%", "20.0 pp below", "Watch"};
        QTest::newRow("just under") << 79.9 << 80.0 << QStringList{"79.9%", "warning at 80%", "0.1 pp below", "Watch"};
        QTest::newRow("at warning") << 80.0 << 80.0 << QStringList{"80.0%", "warning at 80%", "0.0 pp over", "Critical"};
        QTest::newRow("full") << 100.0 << 80.0 << QStringList{"100.0%", "warning at 80%", "20.0 pp over", "Critical"};
        QTest::newRow("warning 0") << 0.0 << 0.0 << QStringList{"0.0%", "warning at 0%", "0.0 pp over", "Critical"};
    }

    void fiveHourTile()
    {
        QFETCH(double, used);
        QFETCH(double, warning);
        QFETCH(QStringList, expected);
        AppSettings settings;
        settings.limitWarningPercent = warning;
        MonthInputs in;
        in.fiveHourPercent = used;
        in.now = at("UTC", 2025, 6, 1, 12);
        const Tile t = tiles(in, settings, QTimeZone::utc()).claudeFiveHour;
        QCOMPARE((QStringList{t.value, t.sub, t.left, t.right}), expected);
        // The marker stands at the usage as a fraction, 0.599 for 59.9%, and not at the warning
        // level.
        QCOMPARE(t.marker, std::optional<double>(used / 100));
    }

    // Halves round up: 0.125 is 12.5% and gives 13%, where rounding to even would give 12%. NaN
    // and infinity have no integer form, so they are mapped to 0 and to a large cap before
    // conversion.
    void percentRounding_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("text");
        QTest::newRow("0.125") << 0.125 << "13%";
        QTest::newRow("1.25") << 1.25 << "125%";
        QTest::newRow("0.005") << 0.005 << "1%";
        QTest::newRow("0.0049") << 0.0049 << "0%";
        QTest::newRow("NaN") << qQNaN() << "0%";
        QTest::newRow("infinite") << qInf() << "9200000000000000000%";
    }

    void percentRounding()
    {
        QFETCH(double, progress);
        QFETCH(QString, text);
        QCOMPARE(percentText(progress), text);
    }

    void monthEndIsTheLastDayByDate()
    {
        // March in Berlin has 743 hours: 31 days of seconds from the 1st overshoot.
        const QTimeZone berlin("Europe/Berlin");
        const Date end = monthEnd(at("Europe/Berlin", 2025, 3, 31, 23, 30), berlin);
        // The result is the start of the last day, so late on the 31st it lies before now. Code
        // that uses it as a deadline has to treat it as a date, not as the last instant of the
        // month.
        QCOMPARE(end, at("Europe/Berlin", 2025, 3, 31));
        // October has 745 hours in Berlin, so the same rule is tried with a clock change in the
        // other direction; the next check adds a leap February.
        QCOMPARE(monthEnd(at("Europe/Berlin", 2025, 10, 1), berlin), at("Europe/Berlin", 2025, 10, 31));
        QCOMPARE(monthEnd(at("UTC", 2024, 2, 10), QTimeZone::utc()), at("UTC", 2024, 2, 29));
    }

    // Usage is split into the current seven days and the seven before, and each delta is the
    // percentage change between them. The session list feeds just the "working now" text, so a
    // session last updated in the earlier window still counts there.
    void metricsCountSessionsPerWindow()
    {
        const QTimeZone utc = QTimeZone::utc();
        const Date now = at("UTC", 2025, 5, 20, 12);
        const Date inCurrent = at("UTC", 2025, 5, 19, 3);
        const Date inPrevious = at("UTC", 2025, 5, 10, 3);
        // Session "a" has two buckets in the current window and one in the previous, so it must
        // count once in each. The bucket an hour after now would make a third current session if
        // it weren't left out.
        QList<UsageBucket> buckets{bucket(inCurrent, 350, "a", {}, 4), bucket(inCurrent.addSeconds(3600), 0, "a"),
                                   bucket(inCurrent, 0, "b", {}, 2), bucket(inPrevious, 10, "a", {}, 1),
                                   bucket(now.addSeconds(3600), 99, "future")};
        buckets[0].input = 900;
        buckets[0].cacheWrite = 100;
        const QList<AgentSession> sessions{session("x", SessionStatus::working, inPrevious),
                                           session("y", SessionStatus::idle, now)};
        const Metrics m = metrics(buckets, sessions, TimeRange::d7, 12.5, now, utc);
        QCOMPARE(m.sessions.value, "2");
        // Two sessions now against one before: (2 - 1) / 1 is +100%.
        QCOMPARE(*m.sessions.delta, 100.0);
        QCOMPARE(m.sessions.sub, "1 working now");
        QCOMPARE(m.avgCost.value, "$3.00");
        // The current average is (4 + 2) / 2 = 3 dollars and the previous one 1 / 1 = 1, so the
        // change is +200%.
        QCOMPARE(*m.avgCost.delta, 200.0);
        QCOMPARE(m.forecast.value, "$12.50");
        // The forecast has no earlier value to compare with, so its delta is absent, which differs
        // from a delta of 0.
        QVERIFY(!m.forecast.delta);
        // The input side includes cache writes: 350 / (900 + 100) = 0.35. With plain input alone
        // it would be 0.39.
        QCOMPARE(m.forecast.sub, "0.35x output : input");
        QCOMPARE(m.tokens.sub, "In last 7 days");

        const Metrics empty = metrics({}, {}, TimeRange::w4, 0, now, utc);
        QCOMPARE((QStringList{empty.tokens.value, empty.cacheHit.value, empty.sessions.value, empty.avgCost.value,
                              empty.forecast.sub}),
                 (QStringList{"0", "0%", "0", "$0.00", "0.00x output : input"}));
        // With no usage in either window the deltas are present and 0, not absent, so they can be
        // dereferenced here.
        QCOMPARE(*empty.tokens.delta + *empty.cacheHit.delta + *empty.sessions.delta + *empty.avgCost.delta, 0.0);
    }

    void weeklyChunksAndSeries()
    {
        const Date now = at("UTC", 2025, 5, 20, 12);
        const QList<UsageBucket> buckets{bucket(at("UTC", 2025, 5, 20, 1), 5), bucket(at("UTC", 2025, 5, 19, 1), 7)};
        const QList<DayPoint> year = growthSeries(buckets, TimeRange::y1, now, QTimeZone::utc());
        // The year is grouped in sevens from its oldest day: 52 full chunks cover 364 days and the
        // 53rd holds the one day left.
        QCOMPARE(year.size(), 53);
        QCOMPARE(year.last().tokens, 5);           // the last chunk holds today alone
        QCOMPARE(year.last().date, at("UTC", 2025, 5, 20));
        // Yesterday falls in the last full chunk, so its 7 tokens must not run into today's 5.
        QCOMPARE(year[51].tokens, 7);
        // Four weeks stay at one point a day; the weekly grouping applies to the year.
        QCOMPARE(growthSeries(buckets, TimeRange::w4, now, QTimeZone::utc()).size(), 28);
        QVERIFY(weekly({}).isEmpty());
    }

    // The rows are chosen where rounded labels are likely to collide: a maximum of 40 cents would
    // repeat "$0" with whole-dollar labels, and 0 or infinity give no usable step to divide by.
    void axisLabelsNeverRepeat_data()
    {
        QTest::addColumn<double>("max");
        QTest::addColumn<bool>("cost");
        QTest::newRow("40 cents") << 0.4 << true;
        QTest::newRow("all zero") << 0.0 << false;
        QTest::newRow("all zero cost") << 0.0 << true;
        QTest::newRow("3 tokens") << 3.0 << false;
        QTest::newRow("1,020 tokens") << 1020.0 << false;
        QTest::newRow("123,456 tokens") << 123456.0 << false;
        QTest::newRow("12.3M tokens") << 12.3e6 << false;
        QTest::newRow("$987") << 987.0 << true;
        QTest::newRow("infinite") << qInf() << false;
    }

    void axisLabelsNeverRepeat()
    {
        QFETCH(double, max);
        QFETCH(bool, cost);
        const Axis axis = valueAxis(max, cost);
        QVERIFY(axis.ticks.size() >= 2);
        QCOMPARE(axis.labels.size(), axis.ticks.size());
        // A set drops equal strings, so its size matches the list just when no label occurs twice.
        QCOMPARE(QSet<QString>(axis.labels.cbegin(), axis.labels.cend()).size(), axis.labels.size());
        QVERIFY(axis.top > 0);
        // No finite top can reach an infinite maximum, so that row is held to the other checks
        // alone.
        if (std::isfinite(max))
            QVERIFY(axis.top >= max);
        QVERIFY(axis.ticks.size() <= 11);
    }

    // Returns an index, not a value. 5.0 is equally far from 0 and 10 and gives index 0, while 5.1
    // gives 1. A target past the end takes the last entry, and an empty list gives no index at
    // all.
    void nearestPrefersTheEarlierOnATie()
    {
        QCOMPARE(nearest({0, 10, 20}, 5.0), std::optional<qsizetype>(0));
        QCOMPARE(nearest({0, 10, 20}, 5.1), std::optional<qsizetype>(1));
        QCOMPARE(nearest({0, 10, 20}, 99), std::optional<qsizetype>(2));
        QCOMPARE(nearest({}, 1), std::nullopt);
    }

    void tokenMix()
    {
        const Date from = at("UTC", 2025, 5, 1);
        const Date to = at("UTC", 2025, 5, 2);
        const ClassCosts none = classCosts({}, from, to);
        QCOMPARE(none.input + none.output + none.cacheRead + none.cacheWrite, 0.0);

        // The stored cost of 999 is a decoy: the class costs come from token counts times the
        // model's rate per million, so it must not show up in any sum.
        UsageBucket opus = bucket(from, 1'000'000, "a", "claude-opus-4-1", 999);
        opus.input = 2'000'000;
        opus.cacheRead = 3'000'000;
        opus.cacheWrite = 4'000'000;
        // A model without a price of its own is charged at the fallback rate, which the check
        // below shows to equal that of claude-sonnet-4-5.
        UsageBucket unknown = bucket(from.addSeconds(3600), 1'000'000, "b", "mystery-model", 0);
        // This bucket starts exactly at the end of the period, which is exclusive, so its million
        // tokens don't count.
        const UsageBucket outside = bucket(to, 1'000'000, "c", "claude-opus-4-1");
        const ClassCosts mixed = classCosts({opus, unknown, outside}, from, to);
        const Pricing::Rate o = Pricing::rate("claude-opus-4-1");
        const Pricing::Rate fallback = Pricing::rate("mystery-model");
        QCOMPARE(fallback, Pricing::rate("claude-sonnet-4-5"));
        // One million output tokens at each of the two rates. The other classes come from the opus
        // bucket alone, such as 2 million input tokens for 2 * o.input.
        QCOMPARE(mixed.output, o.output + fallback.output);
        QCOMPARE(mixed.input, 2 * o.input);
        QCOMPARE(mixed.cacheRead, 3 * o.cacheRead);
        QCOMPARE(mixed.cacheWrite, 4 * o.cacheWrite);
        QCOMPARE(mixPeriodWords(TimeRange::w4), "last 4 weeks");
        QCOMPARE(mixPeriodWords(TimeRange::y1), "last year");
    }

    // The limits fit square-root steps rounded up, which keep small values visible beside a large
    // maximum: 5 * sqrt(0.04) is 1, 0.041 goes just past it to 2, and 5 * sqrt(0.64) is 4. No
    // value or no maximum gives 0 without dividing.
    void heatLevels_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<qint64>("max");
        QTest::addColumn<int>("level");
        QTest::newRow("4 of 100") << qint64(4) << qint64(100) << 1;
        QTest::newRow("41 of 1000") << qint64(41) << qint64(1000) << 2;
        QTest::newRow("the busiest") << qint64(100) << qint64(100) << 5;
        QTest::newRow("nothing") << qint64(0) << qint64(100) << 0;
        QTest::newRow("no max") << qint64(5) << qint64(0) << 0;
        QTest::newRow("64 of 100") << qint64(64) << qint64(100) << 4;
        QTest::newRow("65 of 100") << qint64(65) << qint64(100) << 5;
    }

    void heatLevels()
    {
        QFETCH(qint64, value);
        QFETCH(qint64, max);
        QFETCH(int, level);
        QCOMPARE(OverviewFigures::level(value, max), level);
    }

    void hourLabels()
    {
        // Hours 0 and 12 are the special cases: both print 12, with a for midnight and p for noon,
        // where a plain remainder by 12 would print 0.
        QCOMPARE((QStringList{hourLabel(0), hourLabel(1), hourLabel(11), hourLabel(12), hourLabel(13), hourLabel(23)}),
                 (QStringList{"12a", "1a", "11a", "12p", "1p", "11p"}));
    }

    // The rows' weekday names, Monday first, in the locale (not the
    // locale's first day of the week).
    void weekdayLabelsFollowTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<WeekdayWidth>("width");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("en_US") << "en_US" << WeekdayWidth::abbreviated
                               << QStringList{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
        QTest::newRow("de_DE") << "de_DE" << WeekdayWidth::abbreviated
                               << QStringList{"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
        // The dots belong to the French short names and are kept as the locale gives them.
        QTest::newRow("fr_FR") << "fr_FR" << WeekdayWidth::abbreviated
                               << QStringList{"lun.", "mar.", "mer.", "jeu.", "ven.", "sam.", "dim."};
        QTest::newRow("C reads as en_US") << "C" << WeekdayWidth::abbreviated
                                          << QStringList{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
        QTest::newRow("en_US shorter") << "en_US" << WeekdayWidth::shorter
                                       << QStringList{"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
        // Narrow names repeat, T for Tuesday and Thursday and S for both weekend days, so a label
        // can't serve to identify a row.
        QTest::newRow("en_US narrow") << "en_US" << WeekdayWidth::narrow
                                      << QStringList{"M", "T", "W", "T", "F", "S", "S"};
    }
    void weekdayLabelsFollowTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(WeekdayWidth, width);
        QFETCH(QStringList, labels);
        QCOMPARE(weekdayLabels(QLocale(locale), width), labels);
    }

    // Row 0 is Monday and the column is the local hour with the minutes dropped. The one UTC
    // instant falls on Monday in Tokyo and Kolkata but is still Sunday, row 6, in Los Angeles.
    // Kolkata's half-hour offset turns 20:30 into exactly 02:00.
    void hourOfWeekUsesTheLocalWeekday_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        // Sunday 2025-06-01 20:30 UTC.
        QTest::newRow("Tokyo: Monday 05:30") << QByteArray("Asia/Tokyo") << 0 << 5;
        QTest::newRow("Los Angeles: Sunday 13:30") << QByteArray("America/Los_Angeles") << 6 << 13;
        QTest::newRow("Kolkata: Monday 02:00") << QByteArray("Asia/Kolkata") << 0 << 2;
    }

    void hourOfWeekUsesTheLocalWeekday()
    {
        QFETCH(QByteArray, zone);
        QFETCH(int, row);
        QFETCH(int, column);
        const Date instant = at("UTC", 2025, 6, 1, 20, 30);
        QCOMPARE(hourOfWeekCell(instant, QTimeZone(zone)), std::make_pair(row, column));

        // The first two buckets share a cell and add up to 42. The third lies a day before the
        // period, whose start is inclusive, so it must not reach the grid.
        const QList<UsageBucket> buckets{bucket(instant, 40), bucket(instant, 2), bucket(instant.addSeconds(-86400), 1)};
        const HourOfWeek grid = hourOfWeek(buckets, instant, instant.addSeconds(1), QTimeZone(zone));
        QCOMPARE(grid.totals[row][column], 42);
        QCOMPARE(grid.max, 42);
    }

    // A run is counted in dates of the zone, not in steps of 86400 seconds, and it may end
    // yesterday if today has no usage so far.
    void streaksCountCalendarDays_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QList<int>>("activeDaysBack"); // days before today with usage
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("best");
        QTest::addColumn<int>("active");

        QTest::newRow("Berlin across 30 March") << QByteArray("Europe/Berlin") << QDate(2025, 4, 1)
                                                << QList<int>{0, 1, 2, 3} << 4 << 4 << 4;
        // On 4 November 2018 clocks in Sao Paulo went from midnight straight to 01:00. The day
        // still exists, so the three days form one run.
        QTest::newRow("Sao Paulo skipped midnight") << QByteArray("America/Sao_Paulo") << QDate(2018, 11, 5)
                                                    << QList<int>{0, 1, 2} << 3 << 3 << 3;
        // 30 December 2011 didn't exist in Apia. The 29th and the 31st are therefore neighbours,
        // and the run of 31, 29 and 28 counts 3 days.
        QTest::newRow("Apia skipped a whole day") << QByteArray("Pacific/Apia") << QDate(2011, 12, 31)
                                                  << QList<int>{0, 2, 3} << 3 << 3 << 3;
        // Today is the 7th, with usage on the 6th, 5th and 2nd. The run of two still counts as
        // current, while the lone day adds to the active total.
        QTest::newRow("idle today keeps yesterday's run") << QByteArray("UTC") << QDate(2025, 5, 7)
                                                          << QList<int>{1, 2, 5} << 2 << 2 << 3;
        QTest::newRow("idle today and yesterday") << QByteArray("UTC") << QDate(2025, 5, 7)
                                                  << QList<int>{2, 3, 4} << 0 << 3 << 3;
        QTest::newRow("nothing") << QByteArray("UTC") << QDate(2025, 5, 7) << QList<int>{} << 0 << 0 << 0;
    }

    void streaksCountCalendarDays()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, today);
        QFETCH(QList<int>, activeDaysBack);
        QFETCH(int, current);
        QFETCH(int, best);
        QFETCH(int, active);
        const QTimeZone tz(zone);
        QList<UsageBucket> buckets;
        for (int back : activeDaysBack) {
            const QDate day = today.addDays(-back);
            // A day missing in full has no start and is passed over. A day that merely lacks its
            // midnight still has a valid start, at 01:00, and gets its bucket.
            if (!day.startOfDay(tz).isValid())
                continue;
            // Noon keeps the bucket clear of the clock changes around midnight, so its local date
            // can't slip.
            buckets.append(bucket(Date::fromDateTime(QDateTime(day, QTime(12, 0), tz)), 10));
        }
        const Date now = Date::fromDateTime(QDateTime(today, QTime(18, 0), tz));
        const Calendar c = calendar(buckets, now, tz);
        QCOMPARE(c.today, today);
        QCOMPARE(c.firstDay.dayOfWeek(), 1);
        // The grid starts on the Monday 25 weeks before this week's Monday. For Wednesday 7 May
        // that is 3 - 1 + 175 = 177 days back.
        QCOMPARE(c.firstDay.daysTo(today), today.dayOfWeek() - 1 + 175);
        QCOMPARE(c.streaks.current, current);
        QCOMPARE(c.streaks.best, best);
        QCOMPARE(c.streaks.active, active);
    }

    void calendarDaysSplitAtLocalMidnight()
    {
        const QTimeZone tz("Asia/Kolkata");
        // In UTC the first two buckets start at 17:30 and 18:30 on 9 June, so grouping by UTC date
        // would merge them into 7 tokens.
        const QList<UsageBucket> buckets{bucket(at("Asia/Kolkata", 2025, 6, 9, 23), 3),
                                         bucket(at("Asia/Kolkata", 2025, 6, 10, 0), 4),
                                         bucket(at("Asia/Kolkata", 2025, 6, 10, 20), 100)};
        const Calendar c = calendar(buckets, at("Asia/Kolkata", 2025, 6, 10, 19), tz);
        QCOMPARE(c.days.last().tokens, 4); // the bucket after now is left out
        QCOMPARE(c.days[c.days.size() - 2].tokens, 3);
        // The excluded 100 tokens must not raise the maximum either, or the shading of the other
        // days would be scaled against usage that isn't shown.
        QCOMPARE(c.max, 4);
    }

    void shownFolders_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        QTest::newRow("inside home") << "/home/ann/code/app" << "~/code/app";
        QTest::newRow("home itself") << "/home/ann" << "~";
        // The home path has to end at a separator to match. A bare prefix test would turn this
        // path into "~a/code".
        QTest::newRow("lookalike sibling") << "/home/anna/code" << "/home/anna/code";
        QTest::newRow("elsewhere") << "/srv/app" << "/srv/app";
        QTest::newRow("empty") << "" << "—";
    }

    void shownFolders()
    {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        QCOMPARE(shownFolder(path, "/home/ann"), shown);
    }

    // The project limit is applied first and the search then filters the rows that are left, so a
    // search doesn't bring in projects from below the cut.
    void topProjectsSearchAfterTheLimit()
    {
        const QTimeZone utc = QTimeZone::utc();
        const Date now = at("UTC", 2025, 5, 20, 12);
        QList<UsageBucket> buckets;
        const QStringList names{"web", "my-api", "docs", "cli", "infra", "site", "rare-API-tool"};
        for (int i = 0; i < names.size(); ++i) {
            // Falling costs from 100 to 94 fix the ranking in the order of the names, so
            // "rare-API-tool" is the seventh and drops out at a limit of 6.
            UsageBucket b = bucket(at("UTC", 2025, 5, 19), 10, names[i], {}, 100 - i);
            b.project = names[i];
            buckets.append(b);
        }
        const QList<ProjectRow> six = Analytics::topProjects(buckets, {}, {}, TimeRange::w4, 6, now, utc);
        QCOMPARE(six.size(), 6);
        QCOMPARE(six.first().name, "web");
        // The match ignores case and may sit inside the name: "API" finds "my-api". An empty
        // search, checked last, keeps the six rows.
        const QList<ProjectRow> api = searched(six, "API");
        QCOMPARE(api.size(), 1);
        QCOMPARE(api.first().name, "my-api");
        QVERIFY(searched(six, "tool").isEmpty());
        QCOMPARE(searched(six, {}).size(), 6);
    }

    void recentFeedTopsUpFromSessions()
    {
        const Date now = at("UTC", 2025, 5, 20, 12);
        const QList<AgentSession> sessions{
            session("a", SessionStatus::needsYou, now, QString(34, u'x')),
            session("b", SessionStatus::idle, now, QString(35, u'y')),
            session("c", SessionStatus::working, now, "paid", 1.5)};
        // Five blank items leave room for one more, so just the first session is added to reach
        // six.
        QList<ActivityItem> five(5);
        const QList<ActivityItem> topped = recentFeed(five, sessions);
        QCOMPARE(topped.size(), 6);
        QCOMPARE(topped.last().title, TextUtil::isolated("a") + " · " + TextUtil::isolated(QString(34, u'x')));
        QCOMPARE(topped.last().trailing, "Needs you");
        QCOMPARE(topped.last().tone, ActivityItem::Tone::warn);

        const QList<ActivityItem> onlySessions = recentFeed({}, sessions);
        QCOMPARE(onlySessions.size(), 3);
        // A title of 35 characters is over the limit of 34 and is cut to 33 plus the ellipsis, so
        // the shown text has 34 again. The 34 characters of the first session stay whole.
        QCOMPARE(onlySessions[1].title, TextUtil::isolated("b") + " · " + TextUtil::isolated(QString(33, u'y') + "…"));
        QCOMPARE(onlySessions[1].trailing, "Waiting");
        // A session with a cost shows the amount at the end; the two without one show their status
        // in words.
        QCOMPARE(onlySessions[2].trailing, "$1.50");

        // Six is the size up to which sessions are added, not a cap: seven given items come back
        // as seven.
        QCOMPARE(recentFeed(QList<ActivityItem>(7), sessions).size(), 7);
        QVERIFY(recentFeed({}, {}).isEmpty());
        AgentSession nowhere = session("n", SessionStatus::done, now, "t");
        // Without a folder there is no name to take for the project part, so a fixed word stands
        // in.
        nowhere.cwd.clear();
        QCOMPARE(recentFeed({}, {nowhere}).first().title, TextUtil::isolated("Unknown") + " · " + TextUtil::isolated("t"));
    }

    // A session's title in the feed counts characters as a reader sees them:
    // an emoji or a letter with its combining mark is one and is never split.
    void recentFeedCutsTitlesAtWholeCharacters_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        const QString emoji = QString::fromUtf8("\xF0\x9F\x9A\x80");   // outside the BMP: two UTF-16 units
        const QString accented = QString::fromUtf8("e\xCC\x81");        // e and a combining acute
        QTest::newRow("34 plain, whole") << QString(34, u'x') << QString(34, u'x');
        QTest::newRow("35 plain, cut") << QString(35, u'x') << QString(33, u'x') + u'…';
        // The title has 36 characters, so 33 are kept: 32 letters and the first emoji. Cutting at
        // 33 UTF-16 units instead would keep half of a surrogate pair.
        QTest::newRow("emoji at the cut") << QString(32, u'x') + emoji + emoji + "zz"
                                          << QString(32, u'x') + emoji + u'…';
        QTest::newRow("34 emoji, whole") << emoji.repeated(34) << emoji.repeated(34);
        QTest::newRow("35 emoji, cut") << emoji.repeated(35) << emoji.repeated(33) + u'…';
        // The letter and its accent are the 33rd character together, so the cut comes after the
        // mark and the accent isn't lost.
        QTest::newRow("combining mark at the cut") << QString(32, u'x') + accented + "yy"
                                                   << QString(32, u'x') + accented + u'…';
        // These are 68 UTF-16 units but 34 characters, so nothing is cut.
        QTest::newRow("34 accented, whole") << accented.repeated(34) << accented.repeated(34);
        QTest::newRow("empty") << QString() << QString();
    }
    void recentFeedCutsTitlesAtWholeCharacters()
    {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        const Date now = at("UTC", 2025, 5, 20, 12);
        const QList<ActivityItem> feed = recentFeed({}, {session("a", SessionStatus::idle, now, title)});
        QCOMPARE(feed.size(), 1);
        QCOMPARE(feed.first().title, TextUtil::isolated("a") + " · " + TextUtil::isolated(shown));
    }

    void liveNow()
    {
        const Date now = at("UTC", 2025, 5, 20, 12);
        QList<AgentSession> sessions;
        // The loop below puts session i at i minutes before now, except session 1, which is set to
        // ten minutes and so becomes the oldest although it is working.
        const SessionStatus statuses[] = {SessionStatus::needsYou, SessionStatus::working, SessionStatus::working,
                                          SessionStatus::idle,     SessionStatus::done,    SessionStatus::working,
                                          SessionStatus::idle};
        for (int i = 0; i < 7; ++i)
            sessions.append(session(QString::number(i), statuses[i], now.addSeconds(i == 1 ? -600 : -60 * i)));
        const Live l = live(sessions);
        QCOMPARE(l.rows.size(), 5);
        QStringList ids;
        for (const AgentSession &s : l.rows)
            ids.append(s.id);
        // Rows go by the latest update, whatever the status. The full order is 0, 2, 3, 4, 5, 6,
        // 1, and the first five are kept, so a finished session can hold a row while a working one
        // is cut.
        QCOMPARE(ids, (QStringList{"0", "2", "3", "4", "5"}));
        // The counts cover the whole list, not the five rows: session 1 isn't shown but is one of
        // the 3 working out of 7.
        QCOMPARE(l.badge, "3/7");
        QCOMPARE(l.working + l.needsYou + l.idle, 6); // done counts only in the total
        QCOMPARE(live({}).badge, "0/0");

        const QList<AgentSession> tie{session("n", SessionStatus::needsYou, now), session("w", SessionStatus::working, now)};
        // Both sessions have the same time; the one that needs the user, which is also first in
        // the list, has to lead.
        QCOMPARE(live(tie).rows.first().id, "n");
    }

    // The page's one walk over the buckets gives, to the last bit, what each
    // figure's own function gives, across zones with odd days and every range.
    void pageUsageEqualsTheFiguresOneByOne_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("now");
        QTest::newRow("utc") << QByteArray("UTC") << QDateTime(QDate(2025, 5, 20), QTime(12, 30), QTimeZone::utc());
        // The clocks went forward that morning, so the current local day has 23 hours.
        QTest::newRow("new york, spring forward")
            << QByteArray("America/New_York") << QDateTime(QDate(2025, 3, 9), QTime(16, 5), QTimeZone::utc());
        // 03:00 UTC on the 4th is still the evening of 3 November in Havana, the day whose
        // midnight hour came twice, so today itself has 25 hours.
        QTest::newRow("havana, midnight twice")
            << QByteArray("America/Havana") << QDateTime(QDate(2024, 11, 4), QTime(3, 0), QTimeZone::utc());
        // Three weeks after the date Apia left out, so the missing day lies inside both the
        // four-week range and the calendar.
        QTest::newRow("apia, a skipped day")
            << QByteArray("Pacific/Apia") << QDateTime(QDate(2012, 1, 20), QTime(9, 0), QTimeZone::utc());
    }

    void pageUsageEqualsTheFiguresOneByOne()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, now);
        const QTimeZone tz(zone);
        // From here on this variable hides the helper function of the same name.
        const Date at = Date::fromDateTime(now);
        const QList<UsageBucket> buckets = history(at, 7);
        QList<AgentSession> sessions{session("s1", SessionStatus::working, at), session("s2", SessionStatus::idle, at)};
        // The folders end in names that also occur as projects in the history, so sessions and
        // project rows can meet in the top projects.
        sessions[0].cwd = "/work/api";
        sessions[1].cwd = "/work/docs";
        const QList<AgentSession> active{sessions[0]};

        for (TimeRange range : TimeRanges::allCases()) {
            // The range's name is printed when a QVERIFY2 fails, as the loop would otherwise not
            // tell which range broke.
            const QString row = TimeRanges::rawValue(range);
            const PageUsage usage = pageUsage(buckets, sessions, active, range, 6, at, tz);

            // The month's totals don't depend on the range, yet they are checked on each pass,
            // because the walk collects them along with sums that do.
            QVERIFY2(same(usage.month, Analytics::monthTotals(buckets, at, tz)), qPrintable(row));
            const PeriodTotals period = Analytics::totals(buckets, range, at, tz);
            QVERIFY2(same(usage.period.current, period.current) && same(usage.period.previous, period.previous),
                     qPrintable(row));
            const Date current = Analytics::rangeStart(range, 0, at, tz);
            // The two windows share the border: it ends the previous one and starts the current
            // one. A bucket right on it must land in one of them, not in both.
            QCOMPARE(usage.sessions.current, distinctSessions(buckets, current, at));
            QCOMPARE(usage.sessions.previous, distinctSessions(buckets, Analytics::rangeStart(range, 1, at, tz), current));

            // The hour-of-week grid covers the last four weeks whichever range is chosen, so a
            // range of a year must not widen it.
            const HourOfWeek hours = hourOfWeek(buckets, Analytics::rangeStart(TimeRange::w4, 0, at, tz), at, tz);
            QCOMPARE(usage.hourOfWeek.totals, hours.totals);
            QCOMPARE(usage.hourOfWeek.max, hours.max);

            // The variable's own name is in scope already in its initializer, so the function
            // needs its namespace here. The calendar takes no range and has to come out the same
            // on each pass.
            const Calendar calendar = OverviewFigures::calendar(buckets, at, tz);
            QCOMPARE(usage.calendar.firstDay, calendar.firstDay);
            QCOMPARE(usage.calendar.today, calendar.today);
            QVERIFY2(usage.calendar.days == calendar.days, qPrintable(row));
            QCOMPARE(usage.calendar.max, calendar.max);
            QCOMPARE(usage.calendar.streaks.current, calendar.streaks.current);
            QCOMPARE(usage.calendar.streaks.best, calendar.streaks.best);
            QCOMPARE(usage.calendar.streaks.active, calendar.streaks.active);

            QVERIFY2(usage.growth == growthSeries(buckets, range, at, tz), qPrintable(row));

            const ClassCosts costs = classCosts(buckets, current, at);
            // Written with == because a comparison by QCOMPARE would let tiny differences in the
            // sums through.
            QVERIFY2(usage.classCosts.input == costs.input && usage.classCosts.output == costs.output
                         && usage.classCosts.cacheRead == costs.cacheRead
                         && usage.classCosts.cacheWrite == costs.cacheWrite,
                     qPrintable(row));

            const QList<ProjectRow> top = Analytics::topProjects(buckets, sessions, active, range, 6, at, tz);
            QCOMPARE(usage.topProjects.size(), top.size());
            // The size check above returns from the test on a mismatch, so both lists can be
            // indexed with i.
            for (qsizetype i = 0; i < top.size(); ++i) {
                const ProjectRow &a = usage.topProjects[i], &b = top[i];
                QVERIFY2(a.name == b.name && a.path == b.path && a.agent == b.agent && a.sessions == b.sessions
                             && a.tokens == b.tokens && a.cost == b.cost && a.active == b.active,
                         qPrintable(row + " " + b.name));
            }

            // The metrics from the walk's sums read as those from the buckets.
            const Metrics fromUsage = metrics(usage.period, usage.sessions, sessions, range, 3.5);
            // This overload finds the window sums and session counts from the buckets itself,
            // while the one above is handed those of the walk. Both get the same forecast of 3.5,
            // so a difference must come from the sums.
            const Metrics fromBuckets = metrics(buckets, sessions, range, 3.5, at, tz);
            // Pointers to members run the same three checks on the five metrics. A metric added to
            // the struct has to be listed here to be covered.
            for (const auto member : {&Metrics::tokens, &Metrics::cacheHit, &Metrics::sessions, &Metrics::avgCost,
                                      &Metrics::forecast}) {
                QCOMPARE((fromUsage.*member).value, (fromBuckets.*member).value);
                QCOMPARE((fromUsage.*member).sub, (fromBuckets.*member).sub);
                // Compares the optionals whole, so two absent deltas, as for the forecast, are
                // equal, and an absent one differs from 0.
                QVERIFY((fromUsage.*member).delta == (fromBuckets.*member).delta);
            }
        }
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestOverviewFigures)
#include "tst_overviewfigures.moc"
