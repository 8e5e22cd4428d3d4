#include "core/format.h"

#include <QtTest>

#include <clocale>
#include <cmath>
#include <limits>

class FormatTest : public QObject
{
    Q_OBJECT
private slots:
    void compact_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << qint64(0) << "0";
        QTest::newRow("999") << qint64(999) << "999";
        QTest::newRow("-999") << qint64(-999) << "-999";
        QTest::newRow("1000") << qint64(1000) << "1.0k";
        QTest::newRow("1250 tie to even") << qint64(1250) << "1.2k";
        QTest::newRow("1350 tie to even") << qint64(1350) << "1.4k";
        QTest::newRow("9999") << qint64(9999) << "10.0k";
        QTest::newRow("10000") << qint64(10'000) << "10k";
        QTest::newRow("12500 tie to even") << qint64(12'500) << "12k";
        QTest::newRow("13500 tie to even") << qint64(13'500) << "14k";
        QTest::newRow("999999") << qint64(999'999) << "1000k";
        QTest::newRow("1.5M") << qint64(1'500'000) << "1.5M";
        QTest::newRow("999950000") << qint64(999'950'000) << "1000.0M";
        QTest::newRow("2.5B") << qint64(2'500'000'000) << "2.5B";
        QTest::newRow("-2500") << qint64(-2500) << "-2.5k";
        QTest::newRow("-12000") << qint64(-12'000) << "-12k";
        QTest::newRow("max") << std::numeric_limits<qint64>::max() << "9223372036.9B";
        QTest::newRow("min") << std::numeric_limits<qint64>::min() << "-9223372036.9B";
    }
    void compact()
    {
        QFETCH(qint64, count);
        QFETCH(QString, expected);
        QCOMPARE(Format::compact(count), expected);
    }

    // A German process locale writes "1,2" with printf; ours must not.
    void compactIgnoresTheLocale()
    {
        const QByteArray before = std::setlocale(LC_ALL, nullptr);
        QVERIFY2(std::setlocale(LC_ALL, "de_DE.UTF-8"), "de_DE.UTF-8 must be installed (locales-all)");
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString thousands = Format::compact(1250);
        const QString millions = Format::compact(1'500'000);
        std::setlocale(LC_ALL, before.constData());
        QLocale::setDefault(QLocale::c());
        QCOMPARE(thousands, QStringLiteral("1.2k"));
        QCOMPARE(millions, QStringLiteral("1.5M"));
    }

    void currency_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("3.5") << 3.5 << "$3.50";
        QTest::newRow("zero") << 0.0 << "$0.00";
        QTest::newRow("999.5") << 999.5 << "$999.50";
        QTest::newRow("999.999 keeps two digits") << 999.999 << "$1,000.00";
        QTest::newRow("1000") << 1000.0 << "$1,000";
        QTest::newRow("1234.5 half to even") << 1234.5 << "$1,234";
        QTest::newRow("1235.5 half to even") << 1235.5 << "$1,236";
        QTest::newRow("0.125 half to even") << 0.125 << "$0.12";
        QTest::newRow("0.375 half to even") << 0.375 << "$0.38";
        QTest::newRow("2.675 as written") << 2.675 << "$2.68";
        QTest::newRow("0.004") << 0.004 << "$0.00";
        QTest::newRow("-12") << -12.0 << "-$12.00";
        QTest::newRow("negative thousands keep digits") << -5000.0 << "-$5,000.00";
        QTest::newRow("millions") << 1234567.0 << "$1,234,567";
    }
    void currency()
    {
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QString text = Format::currency(amount);
        QLocale::setDefault(QLocale::c());
        QCOMPARE(text, expected);
    }

    void currencyNotANumberOrInfinite()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QString nan = Format::currency(std::nan(""));
        const QString inf = Format::currency(-std::numeric_limits<double>::infinity());
        QLocale::setDefault(QLocale::c());
        QCOMPARE(nan, QStringLiteral("$NaN"));
        QCOMPARE(inf, QStringLiteral("-$∞"));
    }

    void currencyFollowsTheUserLocale()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString small = Format::currency(3.5);
        const QString large = Format::currency(1234.5);
        QLocale::setDefault(QLocale::c());
        QVERIFY2(small.contains(QStringLiteral("3,50")) && small.contains(u'$'), qPrintable(small));
        QVERIFY2(large.contains(QStringLiteral("1.234")) && !large.contains(u','), qPrintable(large));
    }

    void relative_data()
    {
        QTest::addColumn<double>("age");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0 s") << 0.0 << "now";
        QTest::newRow("59.9 s") << 59.9 << "now";
        QTest::newRow("60 s") << 60.0 << "1m";
        QTest::newRow("3599 s") << 3599.0 << "59m";
        QTest::newRow("3600 s") << 3600.0 << "1h";
        QTest::newRow("86399 s") << 86'399.0 << "23h";
        QTest::newRow("86400 s") << 86'400.0 << "1d";
        QTest::newRow("ten days") << 864'000.0 << "10d";
        QTest::newRow("one hour ahead") << -3600.0 << "now";
        QTest::newRow("not a number") << std::nan("") << "now";
        QTest::newRow("infinitely old") << std::numeric_limits<double>::infinity() << "now";
        QTest::newRow("beyond 64 bits") << 1e30 << "106751991167300d";
    }
    void relative()
    {
        QFETCH(double, age);
        QFETCH(QString, expected);
        const Date now = Date::fromUnix(1'765'000'000);
        QCOMPARE(Format::relative(Date::fromReference(now.sinceReference - age), now), expected);
    }

    void monogram_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two words") << "north star" << "NS";
        QTest::newRow("three pieces") << "mary-jane watson" << "MJ";
        QTest::newRow("dots") << "x.y.z" << "XY";
        QTest::newRow("underscore") << "my_app" << "MA";
        QTest::newRow("one word") << "alice" << "A";
        QTest::newRow("separators only") << " - " << "?";
        QTest::newRow("empty") << "" << "?";
        QTest::newRow("runs and ends") << "..a  --b__" << "AB";
        QTest::newRow("tab does not split") << "a\tb" << "A";
        QTest::newRow("full upper-casing") << "ßeta" << "SS";
        QTest::newRow("combining mark kept") << "e\u0301clair noir" << "E\u0301N";
        QTest::newRow("emoji") << "🚀 launch" << "🚀L";
    }
    void monogram()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Format::monogram(text), expected);
    }
};

QTEST_GUILESS_MAIN(FormatTest)
#include "tst_format.moc"
