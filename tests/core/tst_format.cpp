/*
 * Pins down the exact texts Format produces for counts, money, fixed decimals, dates, ages and
 * initials, mostly as tables of input and expected output. Some functions take the locale from
 * QLocale's default, which is shared by the whole process. Tests that change it must put the C
 * locale back before they can fail, because a failing QCOMPARE returns at once and would leave the
 * wrong locale to the tests after it. The rounding and fallback rows document behaviour that
 * callers can see, so a changed expectation means changed text on screen.
 */
#include "core/format.h"

#include <QtTest>

#include <atomic>
#include <clocale>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace {

// The text needs its "Z": without an offset Qt::ISODate reads it as local time, and the expected
// dates would depend on the machine.
Date utc(const char *text)
{
    return Date::fromDateTime(QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate));
}

// Sets the user's locale for one scope.
class UserLocale
{
public:
    // Needs a named variable, since a temporary would be destroyed and the locale reset before the
    // next statement.
    explicit UserLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    // Runs on the early return of a failed QCOMPARE too. It sets the C locale and not the one
    // found before, so these scopes must not be nested.
    ~UserLocale() { QLocale::setDefault(QLocale::c()); }
};

} // namespace

class FormatTest : public QObject
{
    Q_OBJECT
private slots:
    // Counts below 1000 are written in full. Thousands have one decimal up to 9999 and none from
    // 10000 on; millions and billions have one. Exact halves go to the even digit, so 12.5 becomes
    // 12 and 13.5 becomes 14.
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
        // The form is chosen before rounding. 9999 still belongs to the one-decimal range, so
        // 9.999 becomes "10.0k", while 10000 is "10k".
        QTest::newRow("9999") << qint64(9999) << "10.0k";
        QTest::newRow("10000") << qint64(10'000) << "10k";
        QTest::newRow("12500 tie to even") << qint64(12'500) << "12k";
        QTest::newRow("13500 tie to even") << qint64(13'500) << "14k";
        // For the same reason this does not move up to "1.0M": 999.999 thousands round to 1000.
        QTest::newRow("999999") << qint64(999'999) << "1000k";
        QTest::newRow("1.5M") << qint64(1'500'000) << "1.5M";
        QTest::newRow("999950000") << qint64(999'950'000) << "1000.0M";
        QTest::newRow("2.5B") << qint64(2'500'000'000) << "2.5B";
        QTest::newRow("-2500") << qint64(-2500) << "-2.5k";
        QTest::newRow("-12000") << qint64(-12'000) << "-12k";
        QTest::newRow("max") << std::numeric_limits<qint64>::max() << "9223372036.9B";
        // The smallest qint64 has no positive counterpart in that type, so negating it there would
        // overflow. The row requires the sign and the size to survive.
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
        // setlocale() returns a pointer to storage that a later call may overwrite, so the name is
        // copied before the locale changes.
        const QByteArray before = std::setlocale(LC_ALL, nullptr);
        // When the locale is missing the call returns null and changes nothing, so leaving the
        // test here needs no clean-up.
        QVERIFY2(std::setlocale(LC_ALL, "de_DE.UTF-8"), "de_DE.UTF-8 must be installed (locales-all)");
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString thousands = Format::compact(1250);
        const QString millions = Format::compact(1'500'000);
        const QString percent = Format::fixed(12.25, 1);
        // Both locales are put back before the first comparison. The results were collected in
        // variables for this reason.
        std::setlocale(LC_ALL, before.constData());
        QLocale::setDefault(QLocale::c());
        QCOMPARE(thousands, QStringLiteral("1.2k"));
        QCOMPARE(millions, QStringLiteral("1.5M"));
        QCOMPARE(percent, QStringLiteral("12.2"));
    }

    // Amounts below 1000 show two decimals and larger ones none. As with counts, the choice looks
    // at the amount before rounding.
    void currency_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("3.5") << 3.5 << "$3.50";
        QTest::newRow("zero") << 0.0 << "$0.00";
        QTest::newRow("999.5") << 999.5 << "$999.50";
        // 999.999 is below 1000 and keeps its two digits, even though rounding carries it to
        // 1,000.00.
        QTest::newRow("999.999 keeps two digits") << 999.999 << "$1,000.00";
        QTest::newRow("1000") << 1000.0 << "$1,000";
        QTest::newRow("1234.5 half to even") << 1234.5 << "$1,234";
        QTest::newRow("1235.5 half to even") << 1235.5 << "$1,236";
        QTest::newRow("0.125 half to even") << 0.125 << "$0.12";
        QTest::newRow("0.375 half to even") << 0.375 << "$0.38";
        // The stored double lies slightly below 2.675, yet it is rounded as the written decimal: a
        // tie that goes to the even digit 8. Format::fixed() differs here and rounds the stored
        // value.
        QTest::newRow("2.675 as written") << 2.675 << "$2.68";
        QTest::newRow("0.004") << 0.004 << "$0.00";
        QTest::newRow("-12") << -12.0 << "-$12.00";
        // The comparison with 1000 uses the signed amount, so negative amounts keep their decimals
        // however large they are.
        QTest::newRow("negative thousands keep digits") << -5000.0 << "-$5,000.00";
        QTest::newRow("millions") << 1234567.0 << "$1,234,567";
    }
    void currency()
    {
        QFETCH(double, amount);
        QFETCH(QString, expected);
        // Format::currency() takes no locale argument and reads the default, so the test sets one
        // and resets it before comparing.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QString text = Format::currency(amount);
        QLocale::setDefault(QLocale::c());
        QCOMPARE(text, expected);
    }

    // Values that are not finite still get the currency sign, and the minus stands in front of it.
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
        // 1234.5 is shown without decimals, so the one separator left is the German thousands
        // point and no comma may appear.
        QVERIFY2(large.contains(QStringLiteral("1.234")) && !large.contains(u','), qPrintable(large));
    }

    // These rows round the stored binary value, with exact ties going to the even digit.
    void fixed_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("expected");
        QTest::newRow("percent") << 42.0 << 1 << "42.0";
        QTest::newRow("exact tie to even") << 0.125 << 2 << "0.12";
        // The double nearest to 0.05 is a little larger than 0.05, so this is no tie and rounds
        // up, while 0.125 is stored exactly and goes to 0.12.
        QTest::newRow("0.05 is just above the tie") << 0.05 << 1 << "0.1";
        QTest::newRow("carries into the whole part") << 99.96 << 1 << "100.0";
        QTest::newRow("no fraction digits") << 2.5 << 0 << "2";
        // The sign stays although the digits are all zero, as printf would write it.
        QTest::newRow("negative rounding to zero") << -0.04 << 1 << "-0.0";
        QTest::newRow("negative digits count as none") << 7.6 << -3 << "8";
        // 1e21 does not fit into a 64-bit integer, so scaling the value through qint64 would break
        // this row.
        QTest::newRow("beyond 64 bits") << 1e21 << 1 << "1000000000000000000000.0";
        QTest::newRow("not a number") << std::nan("") << 1 << "nan";
        QTest::newRow("infinity") << -std::numeric_limits<double>::infinity() << 1 << "-inf";
    }
    void fixed()
    {
        QFETCH(double, value);
        QFETCH(int, digits);
        QFETCH(QString, expected);
        QCOMPARE(Format::fixed(value, digits), expected);
    }

    // ICU's own symbol and its place in each locale; C reads as en-US.
    void currencyInLocales_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        const struct
        {
            const char *locale;
            const char *small, *large, *negative;
        } rows[] = {
            {"en_US", "$3.50", "$1,234", "-$12.00"},
            {"en_GB", "US$3.50", "US$1,234", "-US$12.00"},
            {"de_DE", "3,50\u00a0$", "1.234\u00a0$", "-12,00\u00a0$"},
            {"fr_FR", "3,50\u00a0$US", "1\u202f234\u00a0$US", "-12,00\u00a0$US"},
            {"C", "$3.50", "$1,234", "-$12.00"},
        };
        for (const auto &row : rows) {
            // The expected texts hold characters beyond ASCII, so they are decoded as UTF-8.
            const auto text = [](const char *utf8) { return QString::fromUtf8(utf8); };
            // The row name is built with the locale in it, so that the fifteen rows can be told
            // apart in a failure.
            QTest::addRow("%s 3.5", row.locale) << row.locale << 3.5 << text(row.small);
            QTest::addRow("%s 1234.5", row.locale) << row.locale << 1234.5 << text(row.large);
            QTest::addRow("%s -12", row.locale) << row.locale << -12.0 << text(row.negative);
        }
    }
    void currencyInLocales()
    {
        QFETCH(QString, locale);
        QFETCH(double, amount);
        QFETCH(QString, expected);
        const UserLocale user(locale == u"C" ? QLocale::c() : QLocale(locale));
        QCOMPARE(Format::currency(amount), expected);
    }

    // A territory that is the usual one for its language is left out, so de_DE becomes "de" while
    // de_AT keeps its part. The same holds for Serbia, where the script stays because Latin is not
    // the default.
    void icuLocaleId_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QByteArray>("expected");
        // The C locale is mapped to en_US. The expected values are wrapped in QByteArray because
        // QTest stores a bare literal as QString, which does not match this column.
        QTest::newRow("C") << QLocale::c() << QByteArray("en_US");
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << QByteArray("en");
        QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom) << QByteArray("en_GB");
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << QByteArray("de");
        QTest::newRow("de_AT") << QLocale(QLocale::German, QLocale::Austria) << QByteArray("de_AT");
        QTest::newRow("Serbian in Latin script") << QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia)
                                                 << QByteArray("sr_Latn");
    }
    void icuLocaleId()
    {
        QFETCH(QLocale, locale);
        QFETCH(QByteArray, expected);
        QCOMPARE(Format::icuLocaleId(locale), expected);
    }

    // Instants around Berlin's spring change (02:00 CET → 03:00 CEST on 30 March 2025)
    // and its autumn change (03:00 CEST → 02:00 CET on 26 October 2025).
    void date_data()
    {
        // A skeleton names the fields wanted, and ICU picks their order, punctuation and wording
        // for the locale. The same skeleton therefore gives "March 2025" and "März 2025", or "Mar
        // 30" and "30. März".
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("instant");
        QTest::addColumn<QString>("skeleton");
        QTest::addColumn<QString>("expected");
        const QString berlin = QStringLiteral("Europe/Berlin");
        const QString kolkata = QStringLiteral("Asia/Kolkata");
        // The two instants are one hour apart, but Berlin's clocks show 01:30 and 03:30 because
        // the hour between was skipped.
        const QString beforeSpring = QStringLiteral("2025-03-30T00:30:00Z");
        const QString afterSpring = QStringLiteral("2025-03-30T01:30:00Z");
        const QString nbsp = QStringLiteral("\u202f"); // ICU puts a narrow no-break space before AM/PM

        QTest::newRow("en_US Berlin EEEEMMMMd") << "en_US" << berlin << afterSpring << "EEEEMMMMd" << "Sunday, March 30";
        QTest::newRow("en_US Berlin MMMd") << "en_US" << berlin << afterSpring << "MMMd" << "Mar 30";
        QTest::newRow("en_US Berlin MMM") << "en_US" << berlin << afterSpring << "MMM" << "Mar";
        QTest::newRow("en_US Berlin yMMMd") << "en_US" << berlin << afterSpring << "yMMMd" << "Mar 30, 2025";
        QTest::newRow("en_US Berlin yMMMM") << "en_US" << berlin << afterSpring << "yMMMM" << "March 2025";
        QTest::newRow("en_US Berlin LLL") << "en_US" << berlin << afterSpring << "LLL" << "Mar";
        // "j" stands for the hour in the form the locale prefers: twelve hours with AM or PM here,
        // twenty-four in the German rows.
        QTest::newRow("en_US Berlin jmm before change") << "en_US" << berlin << beforeSpring << "jmm"
                                                        << "1:30" + nbsp + "AM";
        QTest::newRow("en_US Berlin jmm after change") << "en_US" << berlin << afterSpring << "jmm"
                                                       << "3:30" + nbsp + "AM";
        QTest::newRow("en_US Berlin EEEjmm") << "en_US" << berlin << afterSpring << "EEEjmm"
                                             << "Sun 3:30" + nbsp + "AM";
        QTest::newRow("de_DE Berlin EEEEMMMMd") << "de_DE" << berlin << afterSpring << "EEEEMMMMd"
                                                << "Sonntag, 30. März";
        QTest::newRow("de_DE Berlin MMMd") << "de_DE" << berlin << afterSpring << "MMMd" << "30. März";
        QTest::newRow("de_DE Berlin MMM") << "de_DE" << berlin << afterSpring << "MMM" << "Mär";
        QTest::newRow("de_DE Berlin yMMMd") << "de_DE" << berlin << afterSpring << "yMMMd" << "30. März 2025";
        QTest::newRow("de_DE Berlin yMMMM") << "de_DE" << berlin << afterSpring << "yMMMM" << "März 2025";
        QTest::newRow("de_DE Berlin LLL") << "de_DE" << berlin << afterSpring << "LLL" << "Mär";
        QTest::newRow("de_DE Berlin jmm before change") << "de_DE" << berlin << beforeSpring << "jmm" << "01:30";
        QTest::newRow("de_DE Berlin jmm after change") << "de_DE" << berlin << afterSpring << "jmm" << "03:30";
        QTest::newRow("de_DE Berlin EEEjmm") << "de_DE" << berlin << afterSpring << "EEEjmm" << "So., 03:30";
        // 00:30 UTC is 02:30 in summer time, and 01:30 UTC in the next row is 02:30 in winter
        // time. Both must give the same text, although they are different instants.
        QTest::newRow("de_DE Berlin first 02:30 in autumn") << "de_DE" << berlin << "2025-10-26T00:30:00Z" << "jmm"
                                                            << "02:30";
        QTest::newRow("de_DE Berlin second 02:30 in autumn") << "de_DE" << berlin << "2025-10-26T01:30:00Z" << "jmm"
                                                             << "02:30";
        // 23:30 UTC is already 00:30 on the next day in Berlin, so formatting in UTC would print
        // the 29th.
        QTest::newRow("Berlin day differs from UTC") << "de_DE" << berlin << "2025-03-29T23:30:00Z" << "yMMMd"
                                                     << "30. März 2025";
        // Kolkata is 5 hours 30 minutes ahead: Sunday 20:00 UTC becomes Monday 01:30. An offset
        // rounded to whole hours would fail here.
        QTest::newRow("en_US Kolkata half-hour zone") << "en_US" << kolkata << "2025-03-30T20:00:00Z" << "EEEjmm"
                                                      << "Mon 1:30" + nbsp + "AM";
        QTest::newRow("en_US Kolkata next day") << "en_US" << kolkata << "2025-03-30T20:00:00Z" << "yMMMd"
                                                << "Mar 31, 2025";
        QTest::newRow("de_DE Kolkata") << "de_DE" << kolkata << "2025-03-30T20:00:00Z" << "EEEEMMMMd"
                                       << "Montag, 31. März";
        QTest::newRow("C reads as en_US") << "C" << berlin << afterSpring << "yMMMd" << "Mar 30, 2025";
    }
    void date()
    {
        QFETCH(QString, locale);
        QFETCH(QString, zone);
        QFETCH(QString, instant);
        QFETCH(QString, skeleton);
        QFETCH(QString, expected);
        const QTimeZone tz(zone.toLatin1());
        // Stops with a clear failure if the system does not know the zone, before Format::date()
        // is given an invalid one.
        QVERIFY(tz.isValid());
        const QLocale qlocale = locale == u"C" ? QLocale::c() : QLocale(locale);
        QCOMPARE(Format::date(utc(instant.toLatin1().constData()), skeleton, tz, qlocale), expected);
        const UserLocale user(qlocale);
        // The same call without a locale must read the user's default. The guard is created after
        // the first comparison, so that one has to rely on its argument alone.
        QCOMPARE(Format::date(utc(instant.toLatin1().constData()), skeleton, tz), expected);
    }

    // 23:30 UTC on 29 March is already 30 March in Berlin: the ISO date is the local one.
    void dateFallsBackToIso_data()
    {
        // The locale is passed as a raw ICU id in this test, not as a QLocale, so that unknown and
        // malformed ids can be tried at all.
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("skeleton");
        QTest::newRow("empty skeleton") << QByteArray("de") << "";
        QTest::newRow("punctuation") << QByteArray("de") << "!!";
        QTest::newRow("letters ICU has no field for") << QByteArray("de") << "ppp";
        QTest::newRow("letters beyond Latin") << QByteArray("de") << "yMMMdé";
        // Far longer than a real pattern; it has to end in the ISO date like the other unusable
        // skeletons.
        QTest::newRow("over-long skeleton") << QByteArray("de") << QString(5000, u'y');
        QTest::newRow("unknown language") << QByteArray("zz_ZZ") << "yMMMd";
        QTest::newRow("malformed locale") << QByteArray("@@;=") << "yMMMd";
        QTest::newRow("empty locale") << QByteArray() << "yMMMd";
    }
    void dateFallsBackToIso()
    {
        QFETCH(QByteArray, locale);
        QFETCH(QString, skeleton);
        const QTimeZone berlin("Europe/Berlin");
        QCOMPARE(Format::date(utc("2025-03-29T23:30:00Z"), skeleton, berlin, locale), QStringLiteral("2025-03-30"));
    }

    // An invalid zone gives the UTC day, the 29th, and the text is still German, so this is not
    // the ISO fallback. An instant that is not a number gives an empty text.
    void dateWithoutAZoneOrInstant()
    {
        const QLocale german(QLocale::German, QLocale::Germany);
        QCOMPARE(Format::date(utc("2025-03-29T23:30:00Z"), u"yMMMd", QTimeZone(), german), QStringLiteral("29. März 2025"));
        QCOMPARE(Format::date(Date::fromReference(std::nan("")), u"yMMMd", QTimeZone("Europe/Berlin"), german),
                 QString());
    }

    // The age is cut down to whole units of the largest one that fits: 59.9 seconds give 59, 3599
    // seconds give 59 minutes, and ten days give one week. A negative age lies in the future and
    // reads "in ...".
    void relativeLong_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("age");
        QTest::addColumn<QString>("expected");
        QTest::newRow("5 minutes") << "en_US" << 300.0 << "5 minutes ago";
        QTest::newRow("in 2 hours") << "en_US" << -7200.0 << "in 2 hours";
        QTest::newRow("59 seconds") << "en_US" << 59.9 << "59 seconds ago";
        QTest::newRow("just under an hour") << "en_US" << 3599.0 << "59 minutes ago";
        QTest::newRow("one hour") << "en_US" << 3600.0 << "1 hour ago";
        QTest::newRow("three days") << "en_US" << 3 * 86'400.0 + 5 << "3 days ago";
        QTest::newRow("ten days") << "en_US" << 10 * 86'400.0 << "1 week ago";
        QTest::newRow("45 days") << "en_US" << 45 * 86'400.0 << "1 month ago";
        QTest::newRow("400 days") << "en_US" << 400 * 86'400.0 << "1 year ago";
        // An age of zero is worded as future, and an age that is not a number gives the same text.
        QTest::newRow("no age") << "en_US" << 0.0 << "in 0 seconds";
        QTest::newRow("not a number") << "en_US" << std::nan("") << "in 0 seconds";
        QTest::newRow("de 5 minutes") << "de_DE" << 300.0 << "vor 5 Minuten";
        QTest::newRow("de in 2 hours") << "de_DE" << -7200.0 << "in 2 Stunden";
        QTest::newRow("de one day") << "de_DE" << 86'400.0 << "vor 1 Tag";
        QTest::newRow("C reads as en_US") << "C" << 120.0 << "2 minutes ago";
    }
    void relativeLong()
    {
        QFETCH(QString, locale);
        QFETCH(double, age);
        QFETCH(QString, expected);
        const Date now = utc("2025-03-30T01:30:00Z");
        const UserLocale user(locale == u"C" ? QLocale::c() : QLocale(locale));
        // A positive age is subtracted from now, so the instant lies in the past.
        QCOMPARE(Format::relativeLong(now.addSeconds(-age), now), expected);
    }

    // The cached ICU formatters are shared; views and the store call from several threads.
    void localeTextsFromManyThreads()
    {
        // The locale is passed to every call, as the default is shared by all threads and not a
        // fair part of this test.
        const QLocale german(QLocale::German, QLocale::Germany);
        const QTimeZone berlin("Europe/Berlin");
        const Date at = utc("2025-03-30T01:30:00Z");
        std::vector<std::thread> threads;
        // Mismatches are counted and compared after the threads end, because a failing QCOMPARE
        // inside the lambda would just leave the lambda.
        std::atomic<int> wrong = 0;
        for (int t = 0; t < 4; ++t) {
            // t is captured by value because the loop goes on changing it. The other captures are
            // references, which stay valid since the threads are joined before the function ends.
            threads.emplace_back([&, t] {
                // Odd and even threads use different patterns, so a formatter mixed up between
                // threads shows as a wrong text.
                const char *skeleton = t % 2 ? "yMMMd" : "jmm";
                const QString expected = t % 2 ? QStringLiteral("30. März 2025") : QStringLiteral("03:30");
                for (int i = 0; i < 300; ++i) {
                    if (Format::date(at, QString::fromLatin1(skeleton), berlin, german) != expected)
                        ++wrong;
                    if (Format::relativeLong(at.addSeconds(-300), at, german) != QStringLiteral("vor 5 Minuten"))
                        ++wrong;
                }
            });
        }
        // Joining comes first: the count is final only then, and destroying a std::thread that is
        // still joinable ends the program.
        for (std::thread &thread : threads)
            thread.join();
        QCOMPARE(wrong.load(), 0);
    }

    // The short form also cuts down to whole units but stops at days, so ten days are "10d" and
    // not a week. Ages under a minute, in the future or not finite all read "now".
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
        // The age is held at the largest qint64 number of seconds, 9223372036854775807, and
        // dividing that by 86400 gives 106751991167300 whole days.
        QTest::newRow("beyond 64 bits") << 1e30 << "106751991167300d";
    }
    void relative()
    {
        QFETCH(double, age);
        QFETCH(QString, expected);
        const Date now = Date::fromUnix(1'765'000'000);
        QCOMPARE(Format::relative(Date::fromReference(now.sinceReference - age), now), expected);
    }

    // The text is split at spaces, hyphens, dots and underscores, and the first character of the
    // first two pieces is taken in upper case. With no piece left the result is "?".
    void monogram_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two words") << "north star" << "NS";
        // The hyphen splits like a space, so the initials come from "mary" and "jane" and "watson"
        // is not used.
        QTest::newRow("three pieces") << "mary-jane watson" << "MJ";
        QTest::newRow("dots") << "x.y.z" << "XY";
        QTest::newRow("underscore") << "my_app" << "MA";
        QTest::newRow("one word") << "alice" << "A";
        QTest::newRow("separators only") << " - " << "?";
        QTest::newRow("empty") << "" << "?";
        // Empty pieces between and around separators are skipped and do not use up one of the two
        // places.
        QTest::newRow("runs and ends") << "..a  --b__" << "AB";
        QTest::newRow("tab does not split") << "a\tb" << "A";
        // The upper case of "ß" is two letters, so a single piece can give a text of two.
        QTest::newRow("full upper-casing") << "ßeta" << "SS";
        // A character means what a reader sees as one: the accent stays with its letter here, and
        // the emoji below, two UTF-16 units long, is not cut in half.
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
