/*
 * Checks that Date converts between Unix time, reference time and QDateTime without loss, and that
 * instants compare and subtract in seconds.
 */
#include "core/date.h"

#include <QtTest>

class DateTest : public QObject
{
    Q_OBJECT
private slots:
    void unixAndReferenceAgree()
    {
        // 2025-01-01 00:00:00 UTC
        const Date d = Date::fromUnix(1735689600);
        // The two counts differ by 978307200 seconds, the time from 1970-01-01 to 2001-01-01 UTC.
        QCOMPARE(d.sinceReference, 757382400.0);
        QCOMPARE(d.unix(), 1735689600.0);
        QCOMPARE(d.toDateTime(), QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC));
        QCOMPARE(Date::fromDateTime(d.toDateTime()), d);
    }
    void ordersAndMeasures()
    {
        const Date a = Date::fromReference(10), b = a.addSeconds(2.5);
        QVERIFY(a < b);
        QCOMPARE(b.secondsSince(a), 2.5);
    }
};

QTEST_GUILESS_MAIN(DateTest)
#include "tst_date.moc"
