/*
 * Checks how Analytics turns hourly usage buckets and agent sessions into period totals, daily and
 * monthly series, forecasts, project rows and sorted name lists. Much of the weight is on local
 * calendar days: zones at half-hour offsets, daylight-saving changes, repeated or missing
 * midnights and a skipped date. Small helpers build the buckets, sessions and instants, and each
 * test hands in its own "now" and time zone instead of reading the clock. Slots with a _data twin
 * run once per row of that twin, and a failed QCOMPARE or QVERIFY leaves the slot at once. The
 * system zone test alone changes process state, the TZ variable, and puts it back before it
 * compares anything.
 */
#include "store/analytics.h"

#include <QTest>

#include <cmath>
#include <ctime>
#include <numeric>

namespace {

QTimeZone zone(const char *id)
{
    return QTimeZone(QByteArray(id));
}

// An instant given as local wall-clock time in a zone ("2025-03-30T01:00").
Date local(const char *text, const QTimeZone &tz)
{
    // The texts carry no offset, so Qt reads them as system local time. Just the date and time
    // fields are kept and then placed in tz.
    QDateTime dateTime = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    return Date::fromDateTime(QDateTime(dateTime.date(), dateTime.time(), tz));
}

Date utc(const char *text)
{
    return local(text, QTimeZone(QByteArrayLiteral("UTC")));
}

// The earliest quarter hour that falls on the local day, found by walking back from
// Qt's answer: Qt gives the later midnight of a day whose midnight happens twice.
Date startOfLocalDay(QDate day, const QTimeZone &tz)
{
    // Invalid when the zone skips the whole day; the loop below then does not run.
    QDateTime start = day.startOfDay(tz);
    // Both the start and the 26 hour limit move back with each match, and a quarter on another
    // date does not end the search. For Havana on 3 November 2024 Qt may answer 05:00 UTC; the
    // walk finds 04:45 down to 04:00 still on that day, while 03:45 is 23:45 on the 2nd, so 04:00
    // UTC is returned.
    for (QDateTime at = start; start.isValid() && at > start.addSecs(-26 * 3600); at = at.addSecs(-900)) {
        if (at.toTimeZone(tz).date() == day)
            start = at;
    }
    return Date::fromDateTime(start);
}

// With the defaults a bucket holds one token and costs nothing, so a token sum equals the number
// of buckets counted. Output and cache counts are not set here; the expected sums rely on them
// starting at zero.
UsageBucket bucket(Date hour, const QString &project = QStringLiteral("web"), qint64 input = 1, double cost = 0,
                   const QString &session = QStringLiteral("s1"), AgentKind agent = AgentKind::claude,
                   const QString &model = QStringLiteral("claude-sonnet-4-5"))
{
    UsageBucket b;
    b.hour = hour;
    b.agent = agent;
    b.model = model;
    b.project = project;
    b.sessionId = session;
    b.input = input;
    b.cost = cost;
    return b;
}

AgentSession session(const QString &cwd, Date startedAt, Date updatedAt)
{
    AgentSession s;
    // Derived from the folder, so sessions in different folders get different ids.
    s.id = cwd + QStringLiteral("-session");
    s.cwd = cwd;
    s.startedAt = startedAt;
    s.updatedAt = updatedAt;
    return s;
}

// One bucket of one input token at every whole UTC hour in [from, to].
QList<UsageBucket> hourly(Date from, Date to)
{
    QList<UsageBucket> buckets;
    // Steps by elapsed seconds, not wall-clock time, so a clock change neither drops nor doubles a
    // bucket. The start must itself be a whole hour for the others to be.
    for (Date hour = from; hour <= to; hour = hour.addSeconds(3600))
        buckets.append(bucket(hour));
    return buckets;
}

} // namespace

class TestAnalytics : public QObject
{
    Q_OBJECT

private slots:
    void timeRangeRawValues()
    {
        // Parallel to the days below and in the order of allCases(). The month ranges are whole
        // weeks, not calendar months: 91 is 13 × 7 and 182 is 26 × 7.
        const QStringList raw{"7D", "4W", "3M", "6M", "1Y"};
        const QList<int> days{7, 28, 91, 182, 365};
        QCOMPARE(TimeRanges::allCases().size(), 5);
        for (int i = 0; i < 5; ++i) {
            const TimeRange range = TimeRanges::allCases()[i];
            QCOMPARE(TimeRanges::rawValue(range), raw[i]);
            QCOMPARE(TimeRanges::days(range), days[i]);
            QCOMPARE(TimeRanges::fromRawValue(raw[i]), std::optional(range));
        }
        // Parsing is exact: lower case, a leading space, an empty text and an unlisted length each
        // give no value.
        for (const char *text : {"7d", " 7D", "1y", "", "12M"})
            QVERIFY(!TimeRanges::fromRawValue(QString::fromLatin1(text)));
    }

    void emptyStore()
    {
        const QTimeZone tz = zone("Europe/Berlin");
        const Date now = local("2025-05-14T15:20:00", tz);
        const PeriodTotals sums = Analytics::totals({}, TimeRange::w4, now, tz);
        QCOMPARE(sums.current.tokens(), 0);
        QCOMPARE(sums.previous.tokens(), 0);
        QCOMPARE(sums.current.cost, 0.0);

        // A series keeps its length without data: one zero point per day, the last dated today's
        // local midnight. Callers can plot it without filling gaps.
        const QList<DayPoint> days = Analytics::daily({}, TimeRange::d7, now, tz);
        QCOMPARE(days.size(), 7);
        QCOMPARE(days.last().date, local("2025-05-14T00:00:00", tz));
        for (const DayPoint &point : days) {
            QCOMPARE(point.tokens, 0);
            QCOMPARE(point.cost, 0.0);
        }
        const QList<DayPoint> months = Analytics::monthly({}, 3, now, tz);
        QCOMPARE(months.size(), 3);
        QVERIFY(std::all_of(months.cbegin(), months.cend(), [](const DayPoint &p) { return p.tokens == 0; }));
        QCOMPARE(Analytics::monthForecast({}, now, tz), 0.0);
        // Lists built from names found in the data, unlike the series above, have nothing to show
        // and come back empty.
        QVERIFY(Analytics::topProjects({}, {}, {}, TimeRange::y1, 6, now, tz).isEmpty());
        QVERIFY(Analytics::models({}).isEmpty());
        QVERIFY(Analytics::projects({}).isEmpty());
    }

    void rangeStart_data()
    {
        QTest::addColumn<QString>("zoneId");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("range");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QDate>("firstDay");

        // Today is the last day of the current period, so the first day is today minus (offset +
        // 1) × days, plus 1. From 14 May, 7D gives 14 − 7 + 1 = 8 May, and offset 1 gives 14 − 14
        // + 1 = 1 May.
        QTest::newRow("7D current") << "Europe/Berlin" << "2025-05-14T15:20:00" << "7D" << 0 << QDate(2025, 5, 8);
        QTest::newRow("7D previous") << "Europe/Berlin" << "2025-05-14T15:20:00" << "7D" << 1 << QDate(2025, 5, 1);
        QTest::newRow("4W previous") << "Europe/Berlin" << "2025-05-14T15:20:00" << "4W" << 1 << QDate(2025, 3, 20);
        QTest::newRow("1Y current") << "Europe/Berlin" << "2025-05-14T15:20:00" << "1Y" << 0 << QDate(2024, 5, 15);
        QTest::newRow("3M current") << "Europe/Berlin" << "2025-05-14T15:20:00" << "3M" << 0 << QDate(2025, 2, 13);
        // The period contains 30 March, which has 23 hours. Taking 6 × 24 hours off midnight of 2
        // April would land at 23:00 on 26 March, so the start has to be found by calendar days.
        QTest::newRow("7D over spring change") << "Europe/Berlin" << "2025-04-02T00:30:00" << "7D" << 0
                                               << QDate(2025, 3, 27);
        // This instant is 18:40 UTC on 13 May. A start worked out from the UTC date would be one
        // day early.
        QTest::newRow("just after local midnight") << "Asia/Kolkata" << "2025-05-14T00:10:00" << "7D" << 0
                                                   << QDate(2025, 5, 8);
        QTest::newRow("just before local midnight") << "Australia/Adelaide" << "2025-05-13T23:50:00" << "7D" << 0
                                                    << QDate(2025, 5, 7);
    }

    void rangeStart()
    {
        QFETCH(QString, zoneId);
        QFETCH(QString, now);
        QFETCH(QString, range);
        QFETCH(int, offset);
        QFETCH(QDate, firstDay);
        const QTimeZone tz(zoneId.toLatin1());
        // Stops here if the time zone database lacks the id, before a wrong date can hide the
        // cause.
        QVERIFY(tz.isValid());
        // The optional is dereferenced unchecked, so the range text of a row must be one of the
        // five raw values.
        const Date start = Analytics::rangeStart(*TimeRanges::fromRawValue(range), offset,
                                                 local(now.toLatin1().constData(), tz), tz);
        QCOMPARE(start, startOfLocalDay(firstDay, tz));
    }

    void periodsAreHalfOpen()
    {
        const QTimeZone tz = zone("Asia/Kolkata");
        const Date now = local("2025-05-14T15:40:00", tz);
        // Kolkata is 5:30 ahead of UTC, so this start is 18:30 UTC on the day before.
        const Date currentStart = Analytics::rangeStart(TimeRange::d7, 0, now, tz);
        const Date previousStart = Analytics::rangeStart(TimeRange::d7, 1, now, tz);
        // Kolkata's midnight is at half past a UTC hour; move the buckets onto those
        // instants so they sit exactly on the boundaries.
        const QList<UsageBucket> buckets{
            bucket(currentStart, "web", 1),
            bucket(previousStart, "web", 10),
            bucket(previousStart.addSeconds(-1), "web", 100),       // before both periods
            bucket(local("2025-05-14T15:30:00", tz), "web", 1000),  // the hour in progress
            bucket(now.addSeconds(1), "web", 10000),                // not yet happened
        };
        // Each amount is its own power of ten, so a sum shows which buckets went in. 1001 is the
        // bucket on the current start plus the hour in progress. The previous period keeps 10, so
        // the shared boundary belongs to the later period and is not counted twice.
        const PeriodTotals sums = Analytics::totals(buckets, TimeRange::d7, now, tz);
        QCOMPARE(sums.current.input, 1001);
        QCOMPARE(sums.previous.input, 10);

        // The daily series has the same bounds: the boundary bucket falls on the first day, and
        // the bucket one second after now is left out of today.
        const QList<DayPoint> days = Analytics::daily(buckets, TimeRange::d7, now, tz);
        QCOMPARE(days.first().tokens, 1);
        QCOMPARE(days.last().tokens, 1000);
    }

    void totalsSumEveryField()
    {
        UsageBucket a = bucket(utc("2025-01-01T00:00:00"));
        // The four counts are different powers of two, so a field left out or added to the wrong
        // sum changes the result.
        a.input = 1;
        a.output = 2;
        a.cacheRead = 4;
        a.cacheWrite = 8;
        a.cost = 0.25;
        UsageBucket b = a;
        b.cacheRead = 400;
        b.cost = 1.5;
        // This overload takes no period and adds up whatever it is given. Here 2 + 4 + 404 + 16
        // makes 426 tokens, cache reads and writes included.
        const Totals sums = Analytics::totals({a, b});
        QCOMPARE(sums.input, 2);
        QCOMPARE(sums.output, 4);
        QCOMPARE(sums.cacheRead, 404);
        QCOMPARE(sums.cacheWrite, 16);
        QCOMPARE(sums.cost, 1.75);
        QCOMPARE(sums.tokens(), 426);
        QCOMPARE(Analytics::tokens(b), 411);
    }

    // Every UTC hour carries one token, so each day's point counts the hours of
    // that local day: 23 or 25 on a daylight-saving change.
    void dailyFollowsLocalDays_data()
    {
        QTest::addColumn<QString>("zoneId");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QList<qint64>>("tokens");

        // The days run from 26 March to 1 April. The fifth, 30 March, has 23 hours, and today
        // holds the ten hours from 00:00 to 09:00.
        QTest::newRow("Berlin, spring forward") << "Europe/Berlin" << "2025-04-01T09:15:00"
                                               << QList<qint64>{24, 24, 24, 24, 23, 24, 10};
        QTest::newRow("Berlin, fall back") << "Europe/Berlin" << "2025-10-28T00:45:00"
                                           << QList<qint64>{24, 24, 24, 24, 25, 24, 1};
        // Whole UTC hours fall at half past in Kolkata, so by 05:40 today holds 00:30 to 05:30,
        // six buckets.
        QTest::newRow("Kolkata") << "Asia/Kolkata" << "2025-03-30T05:40:00"
                                 << QList<qint64>{24, 24, 24, 24, 24, 24, 6};
        QTest::newRow("Adelaide, daylight saving ends") << "Australia/Adelaide" << "2025-04-08T02:10:00"
                                                        << QList<qint64>{24, 24, 24, 24, 25, 24, 2};
        // Clocks go back from 01:00 to 00:00 on 3 November: that day has two midnights and 25 hours.
        QTest::newRow("Havana, two midnights") << "America/Havana" << "2024-11-03T07:00:00"
                                               << QList<qint64>{24, 24, 24, 24, 24, 24, 8};
        // The day with the repeated hour is now yesterday and must hold all 25 buckets, those
        // between its two midnights included.
        QTest::newRow("Havana, two midnights, next day") << "America/Havana" << "2024-11-04T02:30:00"
                                                         << QList<qint64>{24, 24, 24, 24, 24, 25, 3};
        // Midnight is skipped on 4 November 2018: the day starts at 01:00.
        QTest::newRow("Sao Paulo, no midnight") << "America/Sao_Paulo" << "2018-11-06T08:00:00"
                                                << QList<qint64>{24, 24, 24, 24, 23, 24, 8};
        // At 00:00 on 17 February 2019 clocks go back to 23:00 on the 16th.
        QTest::newRow("Sao Paulo, midnight repeated as 23:00") << "America/Sao_Paulo" << "2019-02-18T02:00:00"
                                                               << QList<qint64>{24, 24, 24, 24, 25, 24, 2};
    }

    void dailyFollowsLocalDays()
    {
        QFETCH(QString, zoneId);
        QFETCH(QString, now);
        QFETCH(QList<qint64>, tokens);
        const QTimeZone tz(zoneId.toLatin1());
        const Date at = local(now.toLatin1().constData(), tz);
        const Date start = Analytics::rangeStart(TimeRange::d7, 0, at, tz);
        // Whole UTC hours from well before the period to well after now.
        const Date first = Date::fromUnix(std::floor(start.unix() / 3600) * 3600 - 5 * 86400);
        // Buckets reach past both ends of the period, so one that leaks in from outside would
        // raise the first or last count.
        const QList<UsageBucket> buckets = hourly(first, at.addSeconds(86400));

        const QList<DayPoint> days = Analytics::daily(buckets, TimeRange::d7, at, tz);
        QList<qint64> counted;
        for (const DayPoint &point : days)
            counted.append(point.tokens);
        // A bucket stamped exactly now is not counted. In the Havana row with now at 07:00, which
        // is 12:00 UTC, today starts at 04:00 UTC and holds 04:00 to 11:00, eight buckets.
        QCOMPARE(counted, tokens);

        // Moves by calendar date from the local date of now, so the expected starts stay right
        // across days of 23 or 25 hours.
        QDate day = QDateTime::fromMSecsSinceEpoch(qint64(at.unix() * 1000), tz).date().addDays(-6);
        for (const DayPoint &point : days) {
            QCOMPARE(point.date, startOfLocalDay(day, tz));
            day = day.addDays(1);
        }
        // The period total must equal the sum of the daily points, which ties both functions to
        // the same start and end.
        const PeriodTotals sums = Analytics::totals(buckets, TimeRange::d7, at, tz);
        QCOMPARE(sums.current.tokens(), std::accumulate(tokens.cbegin(), tokens.cend(), qint64(0)));
    }

    // The bucket at Havana's first midnight of 3 November belongs to that day, and
    // today's point starts there, before now even in the hour between the midnights.
    void dayWithTwoMidnights()
    {
        const QTimeZone tz = zone("America/Havana");
        // 00:00 at four hours behind UTC. The second midnight comes an hour later, at 05:00 UTC.
        const Date firstMidnight = utc("2024-11-03T04:00:00");
        const QList<UsageBucket> buckets{bucket(firstMidnight, "web", 5)};
        // The second instant lies between the two midnights. A day start taken from the later one
        // would be after now, and the bucket would be lost.
        for (const char *now : {"2024-11-03T12:00:00", "2024-11-03T04:30:00"}) {
            const QList<DayPoint> days = Analytics::daily(buckets, TimeRange::d7, utc(now), tz);
            QCOMPARE(days.size(), 7);
            QCOMPARE(days.last().date, firstMidnight);
            QCOMPARE(days.last().tokens, 5);
            // The day before stays empty, so the bucket has not slipped back to 2 November.
            QCOMPARE(days[5].tokens, 0);
        }
    }

    // Samoa skipped 30 December 2011: that day's point is empty and no bucket is lost.
    void skippedDay()
    {
        // The seven points are 27 December to 2 January. Five full days and the 13 hours from
        // 00:00 to 12:00 of the last make 5 × 24 + 13 = 133.
        const QTimeZone tz = zone("Pacific/Apia");
        const Date now = local("2012-01-02T12:30:00", tz);
        const QList<UsageBucket> buckets = hourly(utc("2011-12-20T00:00:00"), now);
        const QList<DayPoint> days = Analytics::daily(buckets, TimeRange::d7, now, tz);
        QList<qint64> counted;
        for (const DayPoint &point : days)
            counted.append(point.tokens);
        // The extra parentheses keep the commas in the braces from splitting the macro's
        // arguments.
        QCOMPARE(counted, (QList<qint64>{24, 24, 24, 0, 24, 24, 13}));
        // The skipped day gets the start of the day after it, so its span has no length and no
        // bucket can fall in it.
        QCOMPARE(days[3].date, days[4].date);
        QCOMPARE(Analytics::totals(buckets, TimeRange::d7, now, tz).current.tokens(), 133);
    }

    void monthlyFollowsLocalMonths_data()
    {
        QTest::addColumn<QString>("zoneId");
        QTest::addColumn<QString>("now");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<QDate>>("months");
        QTest::addColumn<QList<qint64>>("tokens");

        // Buckets (UTC): 08-31 21:00, 09-30 21:00, 09-30 22:00, 10-31 18:00, 10-31 19:00, 10-31 23:00, now - 1 h.
        QTest::newRow("Berlin") << "Europe/Berlin" << "2025-11-15T12:00:00" << 3
                                << QList<QDate>{{2025, 9, 1}, {2025, 10, 1}, {2025, 11, 1}}
                                << QList<qint64>{10, 100 + 1000 + 10000, 100000 + 1000000};
        // The same buckets move between months with the zone. 31 August 21:00 UTC is 02:30 on 1
        // September here but still August in Berlin, and 31 October 19:00 UTC is already 00:30 on
        // 1 November.
        QTest::newRow("Kolkata") << "Asia/Kolkata" << "2025-11-15T12:00:00" << 3
                                 << QList<QDate>{{2025, 9, 1}, {2025, 10, 1}, {2025, 11, 1}}
                                 << QList<qint64>{1, 10 + 100 + 1000, 10000 + 100000 + 1000000};
        QTest::newRow("one month") << "Europe/Berlin" << "2025-11-15T12:00:00" << 1
                                   << QList<QDate>{{2025, 11, 1}} << QList<qint64>{100000 + 1000000};
        // A count of zero or less gives an empty list, not an error.
        QTest::newRow("none") << "Europe/Berlin" << "2025-11-15T12:00:00" << 0 << QList<QDate>{} << QList<qint64>{};
        QTest::newRow("negative") << "Europe/Berlin" << "2025-11-15T12:00:00" << -2 << QList<QDate>{}
                                  << QList<qint64>{};
    }

    void monthlyFollowsLocalMonths()
    {
        QFETCH(QString, zoneId);
        QFETCH(QString, now);
        QFETCH(int, count);
        QFETCH(QList<QDate>, months);
        QFETCH(QList<qint64>, tokens);
        const QTimeZone tz(zoneId.toLatin1());
        const Date at = local(now.toLatin1().constData(), tz);
        const QList<UsageBucket> buckets{
            bucket(utc("2025-08-31T21:00:00"), "web", 1),
            bucket(utc("2025-09-30T21:00:00"), "web", 10),
            bucket(utc("2025-09-30T22:00:00"), "web", 100),
            bucket(utc("2025-10-31T18:00:00"), "web", 1000),
            bucket(utc("2025-10-31T19:00:00"), "web", 10000),
            bucket(utc("2025-10-31T23:00:00"), "web", 100000),
            bucket(at.addSeconds(-3600), "web", 1000000),
            bucket(at.addSeconds(3600), "web", 10000000), // after now
        };
        const QList<DayPoint> points = Analytics::monthly(buckets, count, at, tz);
        // Compared first, because the loop uses the index on the expected lists as well.
        QCOMPARE(points.size(), months.size());
        for (qsizetype i = 0; i < points.size(); ++i) {
            QCOMPARE(points[i].date, startOfLocalDay(months[i], tz));
            QCOMPARE(points[i].tokens, tokens[i]);
        }
    }

    void monthlyCrossesTheYear()
    {
        const QTimeZone tz = zone("Europe/Berlin");
        // Counting back from January has to go into the previous year: 2026-01, 2025-12, 2025-11,
        // returned oldest first.
        const QList<DayPoint> points = Analytics::monthly({}, 3, local("2026-01-02T08:00:00", tz), tz);
        QCOMPARE(points.size(), 3);
        QCOMPARE(points[0].date, local("2025-11-01T00:00:00", tz));
        QCOMPARE(points[1].date, local("2025-12-01T00:00:00", tz));
        QCOMPARE(points[2].date, local("2026-01-01T00:00:00", tz));
    }

    void monthFigures_data()
    {
        QTest::addColumn<QString>("zoneId");
        // Given in UTC, since a local time between Havana's two midnights would name two instants.
        QTest::addColumn<QString>("nowUtc");
        QTest::addColumn<QString>("monthStartUtc");
        QTest::addColumn<int>("daysInMonth");
        QTest::addColumn<double>("forecast");

        // $10 spent at the first hour of the local month, $1 the hour before it.
        QTest::newRow("first day of a 31-day month") << "UTC" << "2025-03-01T10:00:00" << "2025-03-01T00:00:00"
                                                     << 31 << 310.0;
        // The forecast is the month's cost so far, divided by the local day of the month, times
        // the days in the month: 10 / 10 × 29 = 29. The day begun counts as a whole one, so 10:00
        // on the first of March still gives 10 / 1 × 31 = 310.
        QTest::newRow("leap February, day 10") << "UTC" << "2024-02-10T10:00:00" << "2024-02-01T00:00:00" << 29
                                               << 29.0;
        // 23:30 UTC on 31 January is already 1 February in Berlin.
        QTest::newRow("local month differs from UTC") << "Europe/Berlin" << "2025-01-31T23:30:00"
                                                      << "2025-01-31T23:00:00" << 28 << 280.0;
        QTest::newRow("Kolkata month start") << "Asia/Kolkata" << "2025-04-01T00:00:00" << "2025-03-31T18:30:00"
                                             << 30 << 300.0;
        // Havana's 1 November 2026 has two midnights; the month starts at the first.
        QTest::newRow("Havana, two midnights") << "America/Havana" << "2026-11-01T12:00:00"
                                               << "2026-11-01T04:00:00" << 30 << 300.0;
        QTest::newRow("Havana, between the midnights") << "America/Havana" << "2026-11-01T04:30:00"
                                                       << "2026-11-01T04:00:00" << 30 << 300.0;
        // The month begins before the clock change of 4 November, so its start uses the offset of
        // three hours, not the two in force at now.
        QTest::newRow("Sao Paulo month start") << "America/Sao_Paulo" << "2018-11-15T12:00:00"
                                               << "2018-11-01T03:00:00" << 30 << 20.0;
        QTest::newRow("Berlin, month after clocks go back") << "Europe/Berlin" << "2025-11-02T12:00:00"
                                                             << "2025-10-31T23:00:00" << 30 << 150.0;
    }

    void monthFigures()
    {
        QFETCH(QString, zoneId);
        QFETCH(QString, nowUtc);
        QFETCH(QString, monthStartUtc);
        QFETCH(int, daysInMonth);
        QFETCH(double, forecast);
        const QTimeZone tz(zoneId.toLatin1());
        const Date now = utc(nowUtc.toLatin1().constData());
        const Date start = utc(monthStartUtc.toLatin1().constData());

        QCOMPARE(Analytics::monthStart(now, tz), start);
        QCOMPARE(Analytics::daysInMonth(now, tz), daysInMonth);
        // The second bucket lies one hour before the month. If it were counted, input would be 12
        // instead of 5 and the forecast would grow by its dollar.
        const QList<UsageBucket> buckets{bucket(start, "web", 5, 10.0), bucket(start.addSeconds(-3600), "web", 7, 1.0)};
        QCOMPARE(Analytics::monthTotals(buckets, now, tz).input, 5);
        QCOMPARE(Analytics::monthForecast(buckets, now, tz), forecast);
    }

    void sessionsThisMonth()
    {
        const QTimeZone tz = zone("Europe/Berlin");
        const Date now = local("2025-06-12T09:00:00", tz);
        const Date lastMonth = local("2025-05-20T09:00:00", tz);
        const Date monthStart = local("2025-06-01T00:00:00", tz);
        const QList<AgentSession> sessions{
            session("/src/a", lastMonth, now),                            // started before, updated now
            session("/src/b", lastMonth, lastMonth),                      // all last month
            session("/src/c", monthStart, monthStart),                    // on the first instant
            session("/src/d", lastMonth, monthStart.addSeconds(-0.001)),  // just before
        };
        // The time of the last update decides, not the start: a counts although it began in May, c
        // counts because the first instant belongs to the month, and d misses it by a millisecond.
        QCOMPARE(Analytics::sessionsThisMonth(sessions, now, tz), 2);
    }

    void topProjects()
    {
        const QTimeZone tz = zone("Europe/Berlin");
        const Date now = local("2025-06-12T09:30:00", tz);
        const Date today = local("2025-06-12T08:00:00", tz);
        const Date old = local("2025-05-01T08:00:00", tz);
        const QList<UsageBucket> buckets{
            bucket(today, "api", 10, 1.0, "s1", AgentKind::codex),
            bucket(today, "web", 20, 5.0, "s2", AgentKind::claude),
            bucket(today, "api", 30, 2.0, "s3", AgentKind::claude),
            bucket(today, "api", 40, 1.0, "s1", AgentKind::claude),
            bucket(today, "", 50, 100.0, "s4"),           // no project: no row
            bucket(old, "legacy", 60, 500.0, "s5"),       // outside the 7-day period
            bucket(today, "docs", 70, 0.5, "s6"),
            bucket(today, "tie", 1, 0.5, "s7"),
        };
        const QList<AgentSession> sessions{
            session("/home/u/other/api", old, old),
            session("/home/u/code/api/", old, old),
            session("/home/u/code/web", old, old),
            session("/home/u/legacy", old, old),
        };
        const QList<AgentSession> active{session("/srv/web", old, now)};

        const QList<ProjectRow> rows =
            Analytics::topProjects(buckets, sessions, active, TimeRange::d7, 6, now, tz);
        QStringList names;
        for (const ProjectRow &row : rows)
            names.append(row.name);
        // Ordered by cost, highest first: 5, 4, 0.5, 0.5. On the equal cost docs comes before tie.
        // The bucket without a project and the old one are missing although they cost the most.
        QCOMPARE(names, (QStringList{"web", "api", "docs", "tie"}));

        const ProjectRow &api = rows[1];
        // The agent of the first api bucket in the list, even though claude has 70 of the 80
        // tokens and 3 of the 4 in cost.
        QCOMPARE(api.agent, AgentKind::codex);
        // Three buckets but two ids: s1 appears under both agents and counts once.
        QCOMPARE(api.sessions, 2);
        QCOMPARE(api.tokens, 80);
        QCOMPARE(api.cost, 4.0);
        // Two session folders end in api, one with a trailing slash; the expected path is that of
        // the first in the list.
        QCOMPARE(api.path, QStringLiteral("/home/u/other/api"));
        QVERIFY(!api.active);
        QCOMPARE(rows[0].path, QStringLiteral("/home/u/code/web"));
        // Active is matched by folder name: the running session is in /srv/web, while the path
        // shown for the row is the one from the session list.
        QVERIFY(rows[0].active);
        // No session folder is named docs, so the row stays but has no path.
        QCOMPARE(rows[2].path, QString());

        QCOMPARE(Analytics::topProjects(buckets, sessions, active, TimeRange::d7, 2, now, tz).size(), 2);
        QVERIFY(Analytics::topProjects(buckets, sessions, active, TimeRange::d7, 0, now, tz).isEmpty());
        // Over a year the old project is the most expensive one.
        QCOMPARE(Analytics::topProjects(buckets, sessions, active, TimeRange::y1, 1, now, tz).first().name,
                 QStringLiteral("legacy"));
    }

    void namesSortByCodePoints()
    {
        const QString decomposed = QStringLiteral("cafe") + QChar(0x0301);
        const QString composed = QStringLiteral("caf") + QChar(0x00E9);
        const QString fullwidthA(QChar(0xFF21));
        const QString mathA = QString::fromUcs4(U"\U0001D538");
        QList<UsageBucket> buckets;
        // The decomposed and composed spellings of the accented word count as one name, and the
        // spelling met first is the one kept. The repeated b is merged too.
        for (const QString &name : {QStringLiteral("b"), mathA, QStringLiteral("B"), fullwidthA, decomposed,
                                    QStringLiteral("a"), composed, QString(), QStringLiteral("b")}) {
            UsageBucket b = bucket(utc("2025-01-01T00:00:00"), name);
            b.model = name;
            buckets.append(b);
        }
        const QStringList expected{"B", "a", "b", decomposed, fullwidthA, mathA};
        QCOMPARE(Analytics::projects(buckets), expected);
        // An empty name is left out of the projects but kept among the models, where it sorts
        // first.
        QCOMPARE(Analytics::models(buckets), QStringList{QString()} + expected);

        // In UTF-16 the second letter starts with the surrogate 0xD835, which is below 0xFF21, so
        // comparing code units would reverse this pair. By code point 0xFF21 is less than 0x1D538.
        QVERIFY(Analytics::codePointLess(fullwidthA, mathA));
        QVERIFY(!Analytics::codePointLess(mathA, fullwidthA));
        QVERIFY(Analytics::codePointLess(u"ab", u"abc"));
        // Equal texts are not less than each other, which a sort needs from its comparison.
        QVERIFY(!Analytics::codePointLess(u"abc", u"abc"));
    }

    // The app passes the system zone, which follows TZ.
    void systemZoneFollowsTz_data()
    {
        QTest::addColumn<QByteArray>("zoneId");
        QTest::newRow("Berlin") << QByteArray("Europe/Berlin");
        QTest::newRow("Kolkata") << QByteArray("Asia/Kolkata");
        QTest::newRow("Adelaide") << QByteArray("Australia/Adelaide");
    }

    void systemZoneFollowsTz()
    {
        QFETCH(QByteArray, zoneId);
        const QByteArray saved = qgetenv("TZ");
        // An unset and an empty TZ both read back as an empty array, so this flag decides between
        // restoring and removing the variable.
        const bool hadTz = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", zoneId);
        // Makes the C library take in the new value; it is called again after the restore.
        tzset();
        const QTimeZone system = QTimeZone::systemTimeZone();
        const QTimeZone named(zoneId);
        const Date now = utc("2025-10-26T20:10:00");
        const QList<UsageBucket> buckets = hourly(utc("2025-10-10T00:00:00"), now);
        const QList<DayPoint> viaSystem = Analytics::daily(buckets, TimeRange::d7, now, system);
        const QList<DayPoint> viaNamed = Analytics::daily(buckets, TimeRange::d7, now, named);
        const Date monthStart = Analytics::monthStart(now, system);
        // Restored before the comparisons, because a failing one returns from the slot and would
        // leave the changed zone to whatever runs next.
        if (hadTz)
            qputenv("TZ", saved);
        else
            qunsetenv("TZ");
        tzset();

        QCOMPARE(system.id(), zoneId);
        QCOMPARE(viaSystem, viaNamed);
        QCOMPARE(monthStart, startOfLocalDay(QDate(2025, 10, 1), named));
    }
};

// Runs the slots without a GUI application, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAnalytics)
#include "tst_analytics.moc"
