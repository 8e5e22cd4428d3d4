/*
 * Checks the CSV text that UsageCsv::exportCSV builds from usage buckets, and the file name it
 * proposes. The tests build buckets with the helpers at the top, export them and compare the whole
 * text, or one field cut out of it, with a literal, with printf or with QDateTime. Time zone and
 * numeric locale are process-wide state, so initTestCase fixes the locale first and the helper
 * that switches both restores them before the next test.
 */
#include "store/usagecsv.h"

#include <QTest>

#include <clocale>
#include <cstdio>
#include <ctime>

namespace {

// The text needs its trailing Z: without an offset Qt::ISODate reads it as local time, and the
// expected hours would depend on the machine's zone.
Date utc(const char *text)
{
    return Date::fromDateTime(QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate));
}

UsageBucket bucket(const char *hour, AgentKind agent, const QString &model, const QString &project,
                   const QString &session, qint64 input, qint64 output, qint64 cacheRead, qint64 cacheWrite,
                   double cost)
{
    // Positional initialisation follows the member order of UsageBucket. The four token counts
    // share one type, so a swapped pair would still compile.
    return UsageBucket{utc(hour), agent, model, project, session, input, output, cacheRead, cacheWrite, cost};
}

QString reference4f(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.4f", value);
    return QString::fromLatin1(buffer);
}

// Runs `body` with TZ and LC_NUMERIC switched, then puts both back.
template<class Body>
void withZoneAndNumericLocale(const char *zone, const char *numericLocale, Body body)
{
    // qgetenv returns an empty array for an unset variable and for an empty one alike, so hadTz
    // records which of the two to restore.
    const QByteArray savedTz = qgetenv("TZ");
    const bool hadTz = qEnvironmentVariableIsSet("TZ");
    // A null locale only queries. The returned text belongs to the C library and a later setlocale
    // may overwrite it, hence the copy.
    const QByteArray savedLocale = std::setlocale(LC_NUMERIC, nullptr);
    qputenv("TZ", zone);
    tzset();
    const bool localeSet = std::setlocale(LC_NUMERIC, numericLocale) != nullptr;
    // A failed QCOMPARE in the body returns from the lambda alone, so the restoring lines below
    // still run. If the locale isn't installed, the old one stays in force and the body gets
    // false.
    body(localeSet);
    std::setlocale(LC_NUMERIC, savedLocale.constData());
    if (hadTz)
        qputenv("TZ", savedTz);
    else
        qunsetenv("TZ");
    tzset();
}

} // namespace

class TestUsageCsv : public QObject
{
    Q_OBJECT

private slots:
    // printf is the reference for the cost column; make it the C locale's.
    void initTestCase() { std::setlocale(LC_NUMERIC, "C"); }

    void noBucketsGivesTheHeaderAlone()
    {
        QCOMPARE(UsageCsv::exportCSV({}),
                 QStringLiteral("hour,agent,model,project,session,input,output,cache_read,cache_write,cost_usd"));
    }

    // Rows come out by hour, and the two 14:00 rows keep their input order. The comma in "web,
    // admin" becomes a space, which leaves two spaces in a row. 12.34567 rounds to 12.3457, and
    // the last row has no newline after it.
    void plainRowsSortedByHour()
    {
        const QList<UsageBucket> buckets{
            bucket("2025-03-07T14:00:00Z", AgentKind::codex, "gpt-5-codex", "api", "0199a-codex", 1200, 340, 56000,
                   0, 0.1),
            bucket("2025-03-07T13:00:00Z", AgentKind::claude, "claude-opus-4-5", "web, admin", "7f3e-1", 5, 1500,
                   -1, 250000, 12.34567),
            bucket("2025-03-07T14:00:00Z", AgentKind::claude, "claude-haiku-4-5", "web", "7f3e-2", 0, 0, 0, 0, 0),
            bucket("2025-01-01T00:00:00Z", AgentKind::gemini, "", "", "", 9000000000LL, 1, 2, 3, 1234.5),
        };
        const QString expected = QStringLiteral(
            "hour,agent,model,project,session,input,output,cache_read,cache_write,cost_usd\n"
            "2025-01-01T00:00:00Z,gemini,,,,9000000000,1,2,3,1234.5000\n"
            "2025-03-07T13:00:00Z,claude,claude-opus-4-5,web  admin,7f3e-1,5,1500,-1,250000,12.3457\n"
            "2025-03-07T14:00:00Z,codex,gpt-5-codex,api,0199a-codex,1200,340,56000,0,0.1000\n"
            "2025-03-07T14:00:00Z,claude,claude-haiku-4-5,web,7f3e-2,0,0,0,0,0.0000");
        QCOMPARE(UsageCsv::exportCSV(buckets), expected);
    }

    // Text from transcripts that would break the columns is quoted, and only then.
    void awkwardFieldsAreQuoted()
    {
        // A comma in the model stays and forces quotes, while one in the project is replaced by a
        // space; quotes inside a field are doubled.
        const QList<UsageBucket> buckets{
            bucket("2025-03-07T13:00:00Z", AgentKind::claude, "model,x", "say \"hi\", now", "line\nbreak", 1, 2, 3,
                   4, 0.5),
            bucket("2025-03-07T14:00:00Z", AgentKind::claude, "m", "carriage\rreturn", "s\"q", 1, 2, 3, 4, 0.5),
        };
        const QString expected = QStringLiteral(
            "hour,agent,model,project,session,input,output,cache_read,cache_write,cost_usd\n"
            "2025-03-07T13:00:00Z,claude,\"model,x\",\"say \"\"hi\"\"  now\",\"line\nbreak\",1,2,3,4,0.5000\n"
            "2025-03-07T14:00:00Z,claude,m,\"carriage\rreturn\",\"s\"\"q\",1,2,3,4,0.5000");
        QCOMPARE(UsageCsv::exportCSV(buckets), expected);
    }

    void costMatchesPrintf_data()
    {
        // 0.03125 and 0.96875 are exact in binary and lie halfway between two four-digit results,
        // so they test the tie rule: the even digit wins, giving 0.0312 and 0.9688.
        QTest::addColumn<double>("cost");
        for (double cost : {0.0, 0.1, 0.00005, 0.00015, 0.03125, 0.96875, 2.5e-5, 7.5e-5, 1.23456789, 99999.99995,
                            1e12 + 0.5, -0.25, -0.00004, 123.456})
            QTest::newRow(qPrintable(QString::number(cost, 'g', 17))) << cost;
    }

    void costMatchesPrintf()
    {
        QFETCH(double, cost);
        const UsageBucket b = bucket("2025-03-07T13:00:00Z", AgentKind::claude, "m", "p", "s", 0, 0, 0, 0, cost);
        const QString line = UsageCsv::exportCSV({b}).section(u'\n', 1);
        QCOMPARE(line.section(u',', -1), reference4f(cost));
    }

    // The hour is UTC and the cost keeps its "." whatever the zone and locale.
    void independentOfZoneAndLocale()
    {
        const UsageBucket b = bucket("2025-03-07T00:00:00Z", AgentKind::claude, "m", "p", "s", 1, 2, 3, 4, 0.5);
        withZoneAndNumericLocale("Asia/Kolkata", "de_DE.UTF-8", [&](bool localeSet) {
            if (localeSet) {
                char buffer[16];
                std::snprintf(buffer, sizeof buffer, "%.1f", 0.5);
                QCOMPARE(QByteArray(buffer), QByteArray("0,5")); // the locale really is in effect
            }
            // Midnight UTC is 05:30 in Kolkata, so local time would show at once, and a decimal
            // comma would split the cost into two columns.
            QCOMPARE(UsageCsv::exportCSV({b}).section(u'\n', 1),
                     QStringLiteral("2025-03-07T00:00:00Z,claude,m,p,s,1,2,3,4,0.5000"));
        });
    }

    // The hand-written hour text agrees with QDateTime across eras and leap days.
    void hourTextMatchesIsoDate()
    {
        const qint64 first = -2208988800LL; // 1900-01-01
        const qint64 last = 7258118400LL;   // 2200-01-01
        // 977 hours are 40 days and 17 hours. 17 shares no factor with 24, so any 24 steps in a
        // row hit each hour once.
        const qint64 step = 3600LL * 977;   // wanders through every hour of the day
        QList<UsageBucket> buckets;
        QStringList expected;
        for (qint64 unix = first; unix < last; unix += step) {
            UsageBucket b;
            b.hour = Date::fromUnix(double(unix));
            buckets.append(b);
            expected.append(QDateTime::fromSecsSinceEpoch(unix, Qt::UTC).toString(Qt::ISODate));
        }
        QStringList hours;
        // The text fields were left at their defaults, so no newline hides inside a row and each
        // line after the header is one bucket.
        const QStringList lines = UsageCsv::exportCSV(buckets).split(u'\n');
        for (qsizetype i = 1; i < lines.size(); ++i)
            hours.append(lines[i].section(u',', 0, 0));
        QCOMPARE(hours, expected);
    }

    void proposedFileNameUsesTheUtcDate()
    {
        withZoneAndNumericLocale("Pacific/Kiritimati", "C", [](bool) {
            // 23:30 UTC is already the next day at UTC+14.
            QCOMPARE(UsageCsv::proposedFileName(utc("2025-03-07T23:30:00Z")),
                     QStringLiteral("tarnwick-usage-2025-03-07.csv"));
        });
    }
};

QTEST_GUILESS_MAIN(TestUsageCsv)
#include "tst_usagecsv.moc"
