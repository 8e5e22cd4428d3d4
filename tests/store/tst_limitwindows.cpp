/*
 * Checks how token usage and Codex's reported limits become the gauges shown to the user. For
 * Claude the gauges are estimates: claudeFiveHour and claudeWeekly group usage buckets into
 * windows, sum their counted tokens and divide the current window by a configured limit or, when
 * that is 0, by the busiest window. For Codex the percentages are reported, and codexWindows
 * limits what is displayed without altering the record. The rows give times relative to base or to
 * now, and the test bodies turn them into dates.
 */
#include "store/limitwindows.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {

// 2025-06-02 10:00:00 UTC, a whole hour.
const Date base = Date::fromUnix(1748858400);

// Takes fractions and negative values: 5.25 is 15:15, and -200 lies more than eight days before
// base.
Date hoursAfterBase(double hours)
{
    return base.addSeconds(hours * 3600);
}

// Model, project and session are the same in each bucket, so the results depend on the hour, the
// agent and the token counts alone.
UsageBucket claudeBucket(Date hour, qint64 input, qint64 output = 0, qint64 cacheWrite = 0, qint64 cacheRead = 0)
{
    UsageBucket b;
    b.hour = hour;
    b.agent = AgentKind::claude;
    b.model = QStringLiteral("claude-opus-4-5");
    b.project = QStringLiteral("web");
    b.sessionId = QStringLiteral("s1");
    b.input = input;
    b.output = output;
    b.cacheWrite = cacheWrite;
    b.cacheRead = cacheRead;
    return b;
}

// A limit of 0 means none is configured; the gauge then measures against the busiest window found
// in the buckets.
AppSettings limits(double fiveHour, double weekly)
{
    AppSettings settings;
    settings.claudeFiveHourTokenLimit = fiveHour;
    settings.claudeWeeklyTokenLimit = weekly;
    return settings;
}

} // namespace

class TestLimitWindows : public QObject
{
    Q_OBJECT

private slots:
    // A window opens at the first bucket outside the previous window and lasts five hours, its
    // start included and its end not. Without a configured limit, percent is the open window's
    // tokens over those of the busiest window, the open one included.
    void fiveHour_data()
    {
        QTest::addColumn<QList<double>>("hours");   // bucket hours, in hours after 10:00
        QTest::addColumn<QList<qint64>>("tokens");  // counted tokens of each bucket
        QTest::addColumn<double>("limit");          // claudeFiveHourTokenLimit
        QTest::addColumn<double>("now");            // in hours after 10:00
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("resetsAt");       // in hours after 10:00; -1 for none

        QTest::newRow("no buckets") << QList<double>{} << QList<qint64>{} << 0.0 << 0.5 << 0.0 << -1.0;
        // 500 of 500 tokens is 100 percent, and the window that opened at hour 0 resets at hour 5.
        QTest::newRow("one bucket is its own peak") << QList<double>{0} << QList<qint64>{500} << 0.0 << 0.5
                                                    << 100.0 << 5.0;
        // The busiest window holds 0 tokens here, so the percentage must come out as 0 and not as
        // 0 / 0. The window is open all the same and has a reset time.
        QTest::newRow("one empty bucket") << QList<double>{0} << QList<qint64>{0} << 0.0 << 0.5 << 0.0 << 5.0;
        // Hours 0 and 2 share a window of 300 tokens; hour 5 opens another with 150. That is 150 /
        // 300 = 50 percent, with the reset at 5 + 5 = 10.
        QTest::newRow("10, 12 and 15 o'clock make two windows")
            << QList<double>{0, 2, 5} << QList<qint64>{100, 200, 150} << 0.0 << 6.0 << 50.0 << 10.0;
        QTest::newRow("unsorted input") << QList<double>{5, 0, 2} << QList<qint64>{150, 100, 200} << 0.0 << 6.0
                                        << 50.0 << 10.0;
        // A window starts at its first bucket's own time, not at the full hour before it: 5.25 + 5
        // gives the reset at 10.25.
        QTest::newRow("hours off the clock hour") << QList<double>{5.25, 0, 2.5} << QList<qint64>{150, 100, 200}
                                                  << 0.0 << 6.0 << 50.0 << 10.25;
        // In order of time the windows hold 200, 100, 400 and, for hours 600 and 601 together, 200
        // tokens. The open one is at 200 / 400, which holds only if the buckets are put in order
        // first.
        QTest::newRow("earlier hours arriving later, before and after")
            << QList<double>{300, 0, -200, 600, 601} << QList<qint64>{400, 100, 200, 100, 100} << 0.0 << 602.0
            << 50.0 << 605.0;
        // A window 25 years back still sets the peak: 200 / 400 = 50 percent. The five-hour gauge
        // has no age limit here, unlike the weekly one, and must cope with the long gap.
        QTest::newRow("hours decades apart") << QList<double>{0, -24 * 366 * 25, 2} << QList<qint64>{100, 400, 100}
                                             << 0.0 << 3.0 << 50.0 << 5.0;
        // If the end belonged to the window, both buckets would fall into one and the gauge would
        // show 100 percent instead of 50 / 100.
        QTest::newRow("a bucket at start + 5 h opens the next window")
            << QList<double>{0, 5} << QList<qint64>{100, 50} << 0.0 << 5.5 << 50.0 << 10.0;
        // With no open window there is neither usage nor a reset time, although the bucket is
        // still in the list.
        QTest::newRow("window ending exactly now is closed") << QList<double>{0} << QList<qint64>{100} << 0.0
                                                             << 5.0 << 0.0 << -1.0;
        QTest::newRow("busiest earlier window is the limit")
            << QList<double>{0, 6, 12} << QList<qint64>{400, 800, 200} << 0.0 << 13.0 << 25.0 << 17.0;
        // Buckets of the same hour add up: (100 + 100) / 400 = 50 percent.
        QTest::newRow("same hour twice") << QList<double>{0, 6, 6} << QList<qint64>{400, 100, 100} << 0.0 << 7.0
                                         << 50.0 << 11.0;
        QTest::newRow("configured limit") << QList<double>{0} << QList<qint64>{250000} << 1e6 << 1.0 << 25.0
                                          << 5.0;
        QTest::newRow("configured limit is capped at 100") << QList<double>{0} << QList<qint64>{2000000} << 1e6
                                                           << 1.0 << 100.0 << 5.0;
        // 1 / 4 = 25 percent: a small limit is not raised to some minimum.
        QTest::newRow("tiny configured limit used as given") << QList<double>{0} << QList<qint64>{1} << 4.0 << 1.0
                                                             << 25.0 << 5.0;
    }

    void fiveHour()
    {
        QFETCH(QList<double>, hours);
        QFETCH(QList<qint64>, tokens);
        QFETCH(double, limit);
        QFETCH(double, now);
        QFETCH(double, percent);
        QFETCH(double, resetsAt);

        // The two lists are read in parallel by index, so a row needs as many token counts as
        // hours.
        QList<UsageBucket> buckets;
        for (qsizetype i = 0; i < hours.size(); ++i)
            buckets.append(claudeBucket(hoursAfterBase(hours[i]), tokens[i]));
        const LimitWindow gauge = LimitWindows::claudeFiveHour(buckets, limits(limit, 0), hoursAfterBase(now));
        QCOMPARE(gauge.percent, percent);
        // The table cannot leave a double out, so a negative value stands for no reset time.
        QCOMPARE(gauge.resetsAt, resetsAt < 0 ? std::nullopt : std::optional(hoursAfterBase(resetsAt)));
        QCOMPARE(gauge.label, QStringLiteral("5H"));
        QVERIFY(gauge.estimated);
    }

    void cacheReadsAndOtherAgentsNeverCount()
    {
        // Lies in the open window on purpose. If it counted, that window would also be the busiest
        // and the gauge would show 100 percent.
        UsageBucket codex = claudeBucket(hoursAfterBase(6), 1000000);
        codex.agent = AgentKind::codex;
        const QList<UsageBucket> buckets{
            claudeBucket(hoursAfterBase(0), 600, 300, 100, 5000000),  // earlier window: 1000 counted
            codex,
            claudeBucket(hoursAfterBase(6), 200, 200, 100, 9000000),  // open window: 500 counted
        };
        // 500 / 1000 = 50 percent. With cache reads included, the open window would be the larger
        // one and the result 100.
        const LimitWindow fiveHour = LimitWindows::claudeFiveHour(buckets, limits(0, 0), hoursAfterBase(7));
        QCOMPARE(fiveHour.percent, 50.0);
        // 600 input + 300 output + 100 cache write; the 5,000,000 cache reads are left out.
        QCOMPARE(LimitWindows::countedTokens(buckets[0]), 1000);

        // Both Claude buckets fall within the last seven days, so the week holds 1000 + 500 tokens
        // of the configured 3000.
        const LimitWindow weekly = LimitWindows::claudeWeekly(buckets, limits(0, 3000), hoursAfterBase(7));
        QCOMPARE(weekly.percent, 50.0);
    }

    // These windows do not open at a bucket: they are spans of seven days counted back from now,
    // nine in all. A span includes its older edge and not its newer one.
    void weekly_data()
    {
        QTest::addColumn<QList<double>>("daysAgo");  // bucket hours, in days before now
        QTest::addColumn<QList<qint64>>("tokens");
        QTest::addColumn<double>("limit");           // claudeWeeklyTokenLimit
        QTest::addColumn<double>("percent");

        QTest::newRow("no buckets") << QList<double>{} << QList<qint64>{} << 0.0 << 0.0;
        QTest::newRow("current week is the busiest") << QList<double>{1, 8, 20} << QList<qint64>{900, 800, 100}
                                                     << 0.0 << 100.0;
        // (100 + 150) / 1000 = 25 percent; the bucket 22 days back lies in the fourth week.
        QTest::newRow("busiest earlier week is the limit") << QList<double>{1, 2, 22} << QList<qint64>{100, 150, 1000}
                                                           << 0.0 << 25.0;
        // 63.5 days is past 9 * 7 = 63, so the peak is the 500 of the second week and not the
        // million.
        QTest::newRow("older than nine weeks counts in nothing")
            << QList<double>{1, 10, 63.5} << QList<qint64>{250, 500, 1000000} << 0.0 << 50.0;
        QTest::newRow("ninth week still counts") << QList<double>{1, 62.5} << QList<qint64>{250, 1000} << 0.0 << 25.0;
        // Were day 7 counted in the week before, the current week would be empty and the gauge
        // would show 0.
        QTest::newRow("exactly seven days ago is current") << QList<double>{7, 8} << QList<qint64>{100, 400} << 0.0
                                                           << 25.0;
        // The bucket at the very edge still sets the peak: 100 / 400. Without it the current week
        // would be its own peak and show 100.
        QTest::newRow("exactly 63 days ago is the oldest week") << QList<double>{1, 63} << QList<qint64>{100, 400}
                                                                << 0.0 << 25.0;
        // A bucket stamped exactly now is left out, so 100 / 1000 = 10 percent remains.
        QTest::newRow("now itself is not yet") << QList<double>{0, 1} << QList<qint64>{1000000, 100} << 1000.0 << 10.0;
        // A configured limit replaces the busiest week, so the million tokens 20 days ago have no
        // effect on 250 / 1000.
        QTest::newRow("configured limit") << QList<double>{1, 20} << QList<qint64>{250, 1000000} << 1000.0 << 25.0;
        QTest::newRow("configured limit is capped at 100") << QList<double>{1} << QList<qint64>{5000} << 1000.0
                                                           << 100.0;
    }

    void weekly()
    {
        QFETCH(QList<double>, daysAgo);
        QFETCH(QList<qint64>, tokens);
        QFETCH(double, limit);
        QFETCH(double, percent);

        // Off the full hour, and by a fraction of a second, so that the edge rows hold only if
        // weeks are measured from now itself.
        const Date now = base.addSeconds(1234.5);
        QList<UsageBucket> buckets;
        for (qsizetype i = 0; i < daysAgo.size(); ++i)
            buckets.append(claudeBucket(now.addSeconds(-daysAgo[i] * 86400), tokens[i]));
        const LimitWindow gauge = LimitWindows::claudeWeekly(buckets, limits(0, limit), now);
        QCOMPARE(gauge.percent, percent);
        // A span that moves along with now has no moment at which it resets.
        QVERIFY(!gauge.resetsAt);
        QCOMPARE(gauge.label, QStringLiteral("7D"));
        QVERIFY(gauge.estimated);
    }

    // Below 600 minutes the label counts hours, from 600 on days. Both divisions round down and
    // show at least 1; zero and negative lengths give no label.
    void codexLabel_data()
    {
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<QString>("label");
        QTest::newRow("none given") << qint64(0) << "";
        QTest::newRow("negative") << qint64(-30) << "";
        QTest::newRow("minus one") << qint64(-1) << "";
        // 1 / 60 rounds down to 0 and is raised to 1.
        QTest::newRow("one") << qint64(1) << "1H";
        QTest::newRow("119") << qint64(119) << "1H";
        QTest::newRow("120") << qint64(120) << "2H";
        QTest::newRow("300") << qint64(300) << "5H";
        QTest::newRow("599") << qint64(599) << "9H";
        // The switch to days comes at ten hours: 600 / 1440 is 0, raised to 1, where 599 still
        // reads 9H.
        QTest::newRow("600") << qint64(600) << "1D";
        QTest::newRow("1439") << qint64(1439) << "1D";
        QTest::newRow("2879") << qint64(2879) << "1D";
        QTest::newRow("2880") << qint64(2880) << "2D";
        QTest::newRow("10080") << qint64(10080) << "7D";
    }

    void codexLabel()
    {
        QFETCH(qint64, minutes);
        QFETCH(QString, label);
        QCOMPARE(LimitWindows::codexLabel(minutes), label);
    }

    // What Codex reports is kept; what is shown is a percent of 0 to 100 and
    // a window length only when there is one.
    void codexWindowsShownClamped_data()
    {
        QTest::addColumn<double>("reported");
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<double>("shown");
        QTest::addColumn<QString>("label");
        QTest::newRow("huge") << 1e308 << qint64(300) << 100.0 << "5H";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << qint64(300) << 100.0 << "5H";
        QTest::newRow("negative") << -50.0 << qint64(10080) << 0.0 << "7D";
        // A value that is not a number has no place in the range and is passed on as it is, not
        // turned into 0 or 100.
        QTest::newRow("not a number") << std::nan("") << qint64(300) << std::nan("") << "5H";
        QTest::newRow("window of minus one minute") << 40.0 << qint64(-1) << 40.0 << "";
        QTest::newRow("window of no minutes") << 40.0 << qint64(0) << 40.0 << "";
    }
    void codexWindowsShownClamped()
    {
        QFETCH(double, reported);
        QFETCH(qint64, minutes);
        QFETCH(double, shown);
        QFETCH(QString, label);
        const RateLimits limits{RateWindow{reported, minutes, std::nullopt}, std::nullopt, base};
        const QList<LimitWindow> windows = LimitWindows::codexWindows(limits, base);
        QCOMPARE(windows.size(), 1);
        // NaN is unequal to itself under ==, so it needs std::isnan, here and in the check of the
        // record below.
        if (std::isnan(shown))
            QVERIFY(std::isnan(windows[0].percent));
        else
            QCOMPARE(windows[0].percent, shown);
        QCOMPARE(windows[0].label, label);
        QVERIFY(limits.primary->usedPercent == reported || std::isnan(reported));
    }

    void codexWindows()
    {
        // No record at all and a record with neither window both give an empty list, not gauges at
        // zero.
        QVERIFY(LimitWindows::codexWindows(std::nullopt, base).isEmpty());
        QVERIFY(LimitWindows::codexWindows(RateLimits{std::nullopt, std::nullopt, base}, base).isEmpty());

        const RateWindow weekly{12.5, 10080, std::nullopt};
        // Without a primary window the secondary one moves to the front, so a caller must go by
        // the label and not by the position.
        QList<LimitWindow> windows = LimitWindows::codexWindows(RateLimits{std::nullopt, weekly, base}, base);
        QCOMPARE(windows.size(), 1);
        QCOMPARE(windows[0].label, QStringLiteral("7D"));
        QCOMPARE(windows[0].percent, 12.5);
        QVERIFY(!windows[0].resetsAt);

        const Date reset = hoursAfterBase(3);
        windows = LimitWindows::codexWindows(RateLimits{RateWindow{142, 300, reset}, weekly, base}, base);
        QCOMPARE(windows.size(), 2);
        QCOMPARE(windows[0].label, QStringLiteral("5H"));
        QCOMPARE(windows[0].percent, 100.0); // the record keeps 142; the gauge is full
        QCOMPARE(windows[0].resetsAt, std::optional(reset));
        QCOMPARE(windows[1].label, QStringLiteral("7D"));
        // These percentages were reported and not worked out from buckets, so they are not marked
        // as estimates.
        QVERIFY(!windows[0].estimated && !windows[1].estimated);
    }

    // The record keeps the reset time Codex wrote; one before 1970 or more
    // than a year ahead of now is not shown.
    void codexResetTimes_data()
    {
        QTest::addColumn<double>("resetsAt"); // Unix seconds as written
        QTest::addColumn<bool>("shown");
        const double now = base.unix();
        const double year = 365 * 86400.0;
        QTest::newRow("in three hours") << now + 3 * 3600 << true;
        // There is no lower bound at now: a reset that has just passed is still shown.
        QTest::newRow("already past") << now - 60 << true;
        QTest::newRow("the Unix epoch") << 0.0 << true;
        // Both ends of the range are included: 0 and exactly 365 days ahead are shown, and one
        // second more is not.
        QTest::newRow("a year ahead") << now + year << true;
        QTest::newRow("just over a year ahead") << now + year + 1 << false;
        QTest::newRow("1e300") << 1e300 << false;
        QTest::newRow("before 1970") << -1.0 << false;
        QTest::newRow("-1e18") << -1e18 << false;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << false;
        QTest::newRow("minus infinite") << -std::numeric_limits<double>::infinity() << false;
        // NaN is neither below 0 nor above the year's end, so a check that rejects just those two
        // cases would let it through.
        QTest::newRow("not a number") << std::nan("") << false;
    }
    void codexResetTimes()
    {
        QFETCH(double, resetsAt);
        QFETCH(bool, shown);
        const Date reset = Date::fromUnix(resetsAt);
        // The same time goes into both windows, so the range is checked for the primary and the
        // secondary one.
        const RateLimits limits{RateWindow{40, 300, reset}, RateWindow{10, 10080, reset}, base};
        const QList<LimitWindow> windows = LimitWindows::codexWindows(limits, base);
        QCOMPARE(windows.size(), 2);
        for (const LimitWindow &window : windows) {
            QCOMPARE(window.resetsAt.has_value(), shown);
            // A hidden reset time is an empty optional, so its value may be read only when one is
            // expected.
            if (shown)
                QCOMPARE(window.resetsAt->unix(), resetsAt);
        }
        QVERIFY(limits.primary->resetsAt->unix() == resetsAt || std::isnan(resetsAt));
    }
};

// As no window system is needed, the slots run under a QCoreApplication; the .moc include supplies
// the meta-object code for the class above.
QTEST_GUILESS_MAIN(TestLimitWindows)
#include "tst_limitwindows.moc"
