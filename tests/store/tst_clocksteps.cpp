/*
 * Checks that the text of an age and the moment it is due to change agree. Each step is computed
 * from a date and a current time, then the age is formatted at the current time, just before the
 * step and at the step: the first two must match and the last must differ. Past and future dates
 * run from tables of ages, and the last test checks that a collection of several ages yields its
 * nearest step.
 */
#include "core/format.h"
#include "store/clocksteps.h"

#include <QtTest>

// The moment an age text next changes is the first moment it reads
// otherwise: the same text just before it, another from it on.
class ClockStepsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void agesChangeAtTheirNextStep_data()
    {
        QTest::addColumn<double>("age");
        constexpr double day = 86'400;
        // Rows sit on both sides of a unit boundary, such as 3599 s and 3600 s, where a step that
        // is off by one unit would show.
        const QList<std::pair<const char *, double>> ages = {
            {"half a second", 0.5}, {"59 s", 59.2},  {"a minute", 60},        {"61 s", 61},
            {"59 min", 3599},       {"an hour", 3600}, {"23 h 59 min", 86'399}, {"a day", day},
            {"6.9 days", 6.9 * day}, {"a week", 7 * day}, {"29 days", 29 * day}, {"30 days", 30 * day},
            {"364 days", 364 * day}, {"a year", 365 * day}, {"800 days", 800 * day}};
        for (const auto &[name, age] : ages)
            QTest::newRow(name) << age;
    }

    void agesChangeAtTheirNextStep()
    {
        QFETCH(double, age);
        const Date date = Date::fromReference(700'000'000);
        const Date now = date.addSeconds(age);
        // Example: the short age of 59.2 s changes at 60 s, so it is formatted again at 59.99 s
        // and at 60 s.
        constexpr double before = 0.01;

        const std::optional<Date> longNext = ClockSteps::nextLongAgeChange(date, now);
        // The step must lie strictly after now. An empty result fails here, before the lines below
        // read the optional.
        QVERIFY(longNext && *longNext > now);
        QCOMPARE(Format::relativeLong(date, longNext->addSeconds(-before)), Format::relativeLong(date, now));
        QVERIFY2(Format::relativeLong(date, *longNext) != Format::relativeLong(date, now),
                 qPrintable(Format::relativeLong(date, now)));

        const std::optional<Date> shortNext = ClockSteps::nextShortAgeChange(date, now);
        QVERIFY(shortNext && *shortNext > now);
        QCOMPARE(Format::relative(date, shortNext->addSeconds(-before)), Format::relative(date, now));
        QVERIFY2(Format::relative(date, *shortNext) != Format::relative(date, now),
                 qPrintable(Format::relative(date, now)));
    }

    // A date still to come counts down, also from a whole number of units
    // away; the short age reads "now" until a minute after it.
    void futureDates_data()
    {
        QTest::addColumn<double>("ahead");
        constexpr double day = 86'400;
        const QList<std::pair<const char *, double>> aheads = {
            {"1 h 1 min 40 s", 3700}, {"half a second", 0.5}, {"a minute", 60},     {"59 s", 59},
            {"an hour", 3600},        {"two hours", 7200},    {"a day", day},       {"a week", 7 * day},
            {"30 days", 30 * day},    {"a year", 365 * day},  {"59.5 s", 59.5}};
        for (const auto &[name, ahead] : aheads)
            QTest::newRow(name) << ahead;
    }
    void futureDates()
    {
        QFETCH(double, ahead);
        const Date now = Date::fromReference(700'000'000);
        const Date date = now.addSeconds(ahead);
        const std::optional<Date> next = ClockSteps::nextLongAgeChange(date, now);
        QVERIFY(next && *next > now);
        // A step less than 0.01 s away would put this moment before now, where the countdown may
        // still read one unit more, so it is held at now.
        const Date justBefore = std::max(now, next->addSeconds(-0.01));
        QCOMPARE(Format::relativeLong(date, justBefore), Format::relativeLong(date, now));
        QVERIFY2(Format::relativeLong(date, *next) != Format::relativeLong(date, now),
                 qPrintable(Format::relativeLong(date, now)));
        QCOMPARE(ClockSteps::nextShortAgeChange(date, now), date.addSeconds(60));
    }

    void earliestOfWhatIsShown()
    {
        const Date now = Date::fromReference(700'000'000);
        // With nothing shown there is nothing to wait for, and the result is empty.
        QVERIFY(!ClockSteps(now).next());
        QVERIFY(!ClockSteps(now).cutoff(now).cutoff(now.addSeconds(-5)).next()); // already applied
        // A date made from NaN adds no step at all.
        QVERIFY(!ClockSteps(now).longAge(Date::fromReference(qQNaN())).next());

        ClockSteps steps(now);
        steps.shortAge(now.addSeconds(-90))  // "1m" until 120 s
            .longAge(now.addSeconds(-7200))  // "2 hours ago" until 3 h
            .cutoff(now.addSeconds(20));
        // The short age changes in 120 - 90 = 30 s and the long one in 10,800 - 7,200 = 3,600 s,
        // so the cutoff is nearest.
        QCOMPARE(steps.next(), now.addSeconds(20));
        // An age added after next() was called still counts in the following call.
        steps.shortAge(now.addSeconds(-50)); // "now" until 60 s: 10 s away
        QCOMPARE(steps.next(), now.addSeconds(10));
    }
};

// The class is declared in a source file, so its generated moc code has to be included below it.
QTEST_GUILESS_MAIN(ClockStepsTest)
#include "tst_clocksteps.moc"
