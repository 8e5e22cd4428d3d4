/*
 * Checks the totals, forecast and per-day series that UsageTabFigures::compute derives from a
 * bucket history for a period, a set of filters, a moment and a time zone. One fixed history
 * serves all data rows; each row changes only the moment and the filters and states what must come
 * out. The daily series is turned into a short text first, so a single comparison covers dates,
 * costs and positions. A last test pins the names of the periods and the start of the week.
 */
#include "store/usagetabfigures.h"
#include "support/usagebuckets.h"

#include <QDateTime>
#include <QtTest>

#include <cmath>

// Lets a QTest data column hold UsageFilters values.
Q_DECLARE_METATYPE(UsageFilters)

using UsageBuckets::at;
using UsageBuckets::bucket;

// The usage tab's figures in Europe/Berlin over a history that crosses both
// daylight-saving changes of 2026. Each bucket costs a distinct power of two,
// so a sum names exactly the buckets that were counted.
class UsageTabFiguresTest : public QObject
{
    Q_OBJECT

    const QTimeZone berlin{"Europe/Berlin"};

    static QList<UsageBucket> history()
    {
        // Hours are written with Berlin's offset, which matters at the edges: midnight on October
        // 1 is 22:00 on September 30 in UTC, so grouping by UTC days would lose it from the month.
        // The March entries come last, so the history isn't in time order.
        const auto claude = AgentKind::claude, codex = AgentKind::codex;
        const QString opus = "claude-opus-4-5", sonnet = "claude-sonnet-4-5", gpt = "gpt-5";
        return {
            bucket("2026-09-30T23:00:00+02:00", claude, opus, "north", 1),    // the month before
            bucket("2026-10-01T00:00:00+02:00", claude, opus, "north", 2),    // the month's first hour
            bucket("2026-10-21T23:00:00+02:00", claude, sonnet, "north", 4),  // the day before the week
            bucket("2026-10-22T00:00:00+02:00", codex, gpt, "R&D", 8),        // the week's first hour
            bucket("2026-10-24T23:00:00+02:00", claude, opus, "north", 16),
            bucket("2026-10-25T00:00:00+02:00", claude, opus, "R&D", 32),     // 25-hour day, first hour
            bucket("2026-10-25T23:00:00+01:00", claude, opus, "north", 64),   // 25-hour day, last hour
            bucket("2026-10-26T00:00:00+01:00", codex, gpt, "south", 0),      // a day that cost nothing
            bucket("2026-10-28T10:00:00+01:00", claude, sonnet, "south", 128), // the hour in progress
            bucket("2026-10-28T11:00:00+01:00", claude, sonnet, "south", 256), // the future
            bucket("2026-11-01T08:00:00+01:00", claude, opus, "north", 512),
            bucket("2026-11-02T08:00:00+01:00", codex, gpt, "south", 1024),
            bucket("2026-03-28T23:00:00+01:00", claude, opus, "north", 2048),
            bucket("2026-03-29T00:00:00+01:00", claude, opus, "north", 4096),  // 23-hour day, first hour
            bucket("2026-03-29T03:00:00+02:00", claude, opus, "north", 8192),  // after the clocks went forward
        };
    }

    // "MM-dd=cost" per day; each day must start at local midnight.
    QString days(const QList<UsageDay> &series) const
    {
        QStringList parts;
        for (const UsageDay &day : series) {
            const QDateTime local = day.day.toDateTime().toTimeZone(berlin);
            // Returns the fault as the text itself, so the failing comparison prints the day that
            // is off.
            if (local.time() != QTime(0, 0))
                return "day not at midnight: " + local.toString(Qt::ISODate);
            // The number after @ is the day's offset from the period's start. Six significant
            // digits, the default of QString::number, are enough for sums up to 12288.
            parts << local.toString("MM-dd") + "=" + QString::number(day.cost) + "@" + QString::number(day.index);
        }
        return parts.join(' ');
    }

private slots:
    // A month's forecast is the cost divided by the days begun so far, times the days in the
    // month; for a week or a single day it is the cost itself. Active days are those with a
    // matching bucket, even one that cost nothing, while the span is the period's full length.
    // Each counted bucket adds 1111 tokens.
    void figures_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<UsageFilters>("filters");
        QTest::addColumn<double>("cost");
        QTest::addColumn<qint64>("tokens");
        QTest::addColumn<double>("forecast");
        QTest::addColumn<int>("activeDays");
        QTest::addColumn<int>("span");
        QTest::addColumn<QString>("daily");

        const QString autumn = "2026-10-28T10:30:00+01:00";
        const auto month = [](std::optional<AgentKind> agent = {}, std::optional<QString> model = {},
                              std::optional<QString> project = {}) {
            return UsageFilters{UsagePeriod::month, agent, model, project};
        };
        const UsageFilters week{UsagePeriod::week, {}, {}, {}};
        const UsageFilters today{UsagePeriod::today, {}, {}, {}};

        // 254 is the sum of the powers from 2 to 128, so the 1 from September and the 256 at 11:00
        // are out. The 10:00 bucket is in, since its hour began before 10:30. October 25 joins 32
        // and 64 into 96.
        QTest::newRow("month: from its first hour, the current hour counts, the future does not")
            << autumn << month() << 254.0 << qint64(8 * 1111) << 254.0 / 28 * 31 << 7 << 31
            << "10-01=2@0 10-21=4@20 10-22=8@21 10-24=16@23 10-25=96@24 10-26=0@25 10-28=128@27";
        QTest::newRow("week: seven calendar days across the 25-hour day")
            << autumn << week << 248.0 << qint64(6 * 1111) << 248.0 << 5 << 7
            << "10-22=8@0 10-24=16@2 10-25=96@3 10-26=0@4 10-28=128@6";
        QTest::newRow("today: one bar, forecast is the cost")
            << autumn << today << 128.0 << qint64(1111) << 128.0 << 1 << 1 << "10-28=128@0";
        QTest::newRow("agent filter keeps a day that cost nothing")
            << autumn << UsageFilters{UsagePeriod::week, AgentKind::codex, {}, {}} << 8.0 << qint64(2 * 1111) << 8.0
            << 2 << 7 << "10-22=8@0 10-26=0@4";
        // The forecast still divides by all 28 days begun, not by the two days on which this model
        // was used.
        QTest::newRow("model filter on the raw name")
            << autumn << month({}, QString("claude-sonnet-4-5")) << 132.0 << qint64(2 * 1111) << 132.0 / 28 * 31
            << 2 << 31 << "10-21=4@20 10-28=128@27";
        QTest::newRow("project filter, exact name")
            << autumn << month({}, {}, QString("R&D")) << 40.0 << qint64(2 * 1111) << 40.0 / 28 * 31 << 2 << 31
            << "10-22=8@21 10-25=32@24";
        // Filters must all match at once: the agent and the model each occur in the history, but
        // in no bucket together. The span stays 31.
        QTest::newRow("filters that match nothing")
            << autumn << month(AgentKind::codex, QString("claude-opus-4-5")) << 0.0 << qint64(0) << 0.0 << 0 << 31
            << "";
        QTest::newRow("first day of the month: forecast is cost times the month's days")
            << "2026-11-01T09:30:00+01:00" << month() << 512.0 << qint64(1111) << 512.0 * 30 << 1 << 30
            << "11-01=512@0";
        QTest::newRow("second day of the month: half the cost times the month's days")
            << "2026-11-02T09:30:00+01:00" << month() << 1536.0 << qint64(2 * 1111) << 1536.0 / 2 * 30 << 2 << 30
            << "11-01=512@0 11-02=1024@1";
        // The two buckets are stamped three hours apart but lie only two hours apart in time; both
        // belong to the day: 4096 + 8192 = 12288.
        QTest::newRow("today on the 23-hour day")
            << "2026-03-29T12:00:00+02:00" << today << 12288.0 << qint64(2 * 1111) << 12288.0 << 1 << 1
            << "03-29=12288@0";
        QTest::newRow("week across the 23-hour day")
            << "2026-03-29T12:00:00+02:00" << week << 14336.0 << qint64(3 * 1111) << 14336.0 << 2 << 7
            << "03-28=2048@5 03-29=12288@6";
    }
    void figures()
    {
        QFETCH(QString, now);
        QFETCH(UsageFilters, filters);
        QFETCH(double, cost);
        QFETCH(qint64, tokens);
        QFETCH(double, forecast);
        QFETCH(int, activeDays);
        QFETCH(int, span);
        QFETCH(QString, daily);

        const UsageTabFigures f = UsageTabFigures::compute(history(), filters, at(now), berlin);
        QCOMPARE(f.totals.cost, cost);
        QCOMPARE(f.totals.tokens(), tokens);
        // Dividing by 28 isn't exact in binary, and the result may differ in its last bits with
        // the order of operations, so a small tolerance replaces equality.
        QVERIFY2(std::abs(f.forecast - forecast) < 1e-9, qPrintable(QString::number(f.forecast)));
        QCOMPARE(f.activeDays, activeDays);
        QCOMPARE(f.spanDays, span);
        QCOMPARE(days(f.daily), daily);
    }

    void periods()
    {
        QCOMPARE(UsagePeriods::rawValue(UsagePeriod::month), QString("Month"));
        QCOMPARE(UsagePeriods::fromRawValue(u"Week"), std::optional(UsagePeriod::week));
        // Raw values are case-sensitive, and an unknown one gives no value instead of a default
        // period.
        QCOMPARE(UsagePeriods::fromRawValue(u"week"), std::nullopt);
        QCOMPARE(UsagePeriods::allCases().size(), 3);
        // The week starts six calendar days before today, not 144 hours.
        QCOMPARE(UsageTabFigures::periodStart(UsagePeriod::week, at("2026-10-28T10:30:00+01:00"), berlin),
                 at("2026-10-22T00:00:00+02:00"));
    }
};

QTEST_GUILESS_MAIN(UsageTabFiguresTest)
#include "tst_usagetabfigures.moc"
