/*
 * Checks the figures that the usage gauges, the activity card and the cost chart derive, partly as
 * plain functions fed from data tables, partly through a whole UsageTab over a store. Data goes in
 * through feed(), which hands the store an index snapshot. The tab takes it up in a refresh, so a
 * test flushes the refresher or waits with QTRY before it reads a figure. Filters go in through
 * choose(), which triggers the menus' own actions. init() and cleanup() surround each test and
 * data row with a new store and a reset of the process-wide default locale.
 */
#include "core/indexsnapshot.h"
#include "notch/darkmenulabel.h"
#include "notch/notchiconbutton.h"
#include "notch/usage/activitybox.h"
#include "notch/usage/dailycostbars.h"
#include "notch/usage/limitcard.h"
#include "notch/usage/limitgauge.h"
#include "notch/usage/usagetab.h"
#include "support/viewfixture.h"
#include "theme/elidedlabel.h"
#include "theme/visiblerefresh.h"
#include "support/usagebuckets.h"

#include <QLabel>
#include <QMenu>
#include <QtTest>

#include <cmath>
#include <limits>

using UsageBuckets::at;
using UsageBuckets::bucket;

// The notch's Usage tab: the limit gauges' captions, fills and colours, the
// filter bar and the activity card over a store with a fixed clock.
class UsageTabTest : public QObject, ViewFixture
{
    Q_OBJECT

    const QTimeZone berlin{"Europe/Berlin"};

    // Each call carries a full bucket list that replaces the one before: the second call in
    // filterMenus() leaves "south" as the only project. Without a second argument the snapshot
    // holds no Codex reading.
    void feed(const QList<UsageBucket> &buckets, std::optional<RateLimits> codex = std::nullopt)
    {
        IndexSnapshot snapshot;
        snapshot.buckets = buckets;
        snapshot.codexLimits = codex;
        store->applyIndexSnapshot(snapshot);
    }

    // The menus take up the store's names when they are about to open, so the signal is sent by
    // hand. Without it the list could still be the one from the last opening.
    static QStringList itemTexts(DarkMenuLabel *menu)
    {
        emit menu->menu()->aboutToShow();
        QStringList texts;
        for (QAction *action : menu->menu()->actions())
            texts << action->text();
        return texts;
    }

    // The text must be given as the menu holds it, so an ampersand in a name is doubled. QFAIL
    // leaves through a bare return, which is why this helper returns void.
    static void choose(DarkMenuLabel *menu, const QString &text)
    {
        emit menu->menu()->aboutToShow();
        for (QAction *action : menu->menu()->actions()) {
            if (action->text() == text) {
                // Returning right after the trigger keeps to the first match and skips the QFAIL
                // below the loop.
                action->trigger();
                return;
            }
        }
        QFAIL(qPrintable("no item " + text));
    }

    // Spaces of every kind as plain spaces (ICU puts narrow ones before "PM").
    static QString plainSpaces(QString text)
    {
        // isSpace() also holds for no-break spaces such as U+202F. The text is a copy, so the
        // label it came from keeps its own.
        for (QChar &c : text)
            if (c.isSpace())
                c = u' ';
        return text;
    }

private slots:
    // QtTest runs this before every data row too, so a German row cannot pass its locale on to the
    // next. The clock stands at 21:30 in Berlin on 16 December: forecasts rest on 16 of 31 days,
    // and buckets of the 16th count as today.
    void init()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        setUpStore([this](AppStoreEnvironment &environment) {
            f->base = at("2026-12-16T21:30:00+01:00");
            environment.zone = berlin;
        });
    }
    // The default locale belongs to the whole process, so it has to be set back here and not left
    // to the store's teardown.
    void cleanup()
    {
        tearDownStore();
        QLocale::setDefault(QLocale::c());
    }

    // The caption shows 100 minus the percentage, rounded; the fill is the same share unrounded,
    // held between 0.02 and 1. The colour compares the percentage itself with the threshold: 80
    // and 79.9 both read 20%, but 79.9 stays green with a fill of 0.201.
    void gauge_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<bool>("estimated");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<double>("fill");
        QTest::addColumn<bool>("orange");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("unused: all of it left, full green bar")
            << 0.0 << 80.0 << true << "5H 100% remaining · est." << 1.0 << false;
        QTest::newRow("used up: a sliver, orange") << 100.0 << 80.0 << true << "5H 0% remaining · est." << 0.02 << true;
        // 100 - 99.5 leaves 0.5, which reads 1, while the fill of 0.005 is lifted to 0.02.
        QTest::newRow("99.5 rounds the half away from zero")
            << 99.5 << 80.0 << true << "5H 1% remaining · est." << 0.02 << true;
        QTest::newRow("at the threshold is orange") << 80.0 << 80.0 << false << "5H 20% remaining" << 0.2 << true;
        QTest::newRow("just below is green") << 79.9 << 80.0 << false << "5H 20% remaining" << 0.201 << false;
        QTest::newRow("threshold 0: every bar orange") << 0.0 << 0.0 << true << "5H 100% remaining · est." << 1.0
                                                       << true;
        QTest::newRow("threshold above 100: a used-up window stays green")
            << 100.0 << 101.0 << true << "5H 0% remaining · est." << 0.02 << false;
        QTest::newRow("Codex over its limit, not clamped") << 150.0 << 80.0 << false << "5H -50% remaining" << 0.02
                                                           << true;
        QTest::newRow("Codex below zero, not clamped") << -20.0 << 80.0 << false << "5H 120% remaining" << 1.0
                                                       << false;
        // The remainder of -0.4 rounds to a negative zero, which would print with a minus sign if
        // it were formatted as it is.
        QTest::newRow("just over 100 reads 0, not -0") << 100.4 << 80.0 << false << "5H 0% remaining" << 0.02 << true;
        // NaN compares false with every threshold, hence no orange, and a dash takes the place of
        // the number.
        QTest::newRow("not a number") << nan << 80.0 << false << "5H —% remaining" << 0.02 << false;
    }
    void gauge()
    {
        QFETCH(double, percent);
        QFETCH(double, threshold);
        QFETCH(bool, estimated);
        QFETCH(QString, caption);
        QFETCH(double, fill);
        QFETCH(bool, orange);
        const LimitWindow window{percent, std::nullopt, "5H", estimated};
        const LimitGauge g = LimitGauge::of(window, threshold, berlin, "en_US");
        QCOMPARE(g.caption, caption);
        // The tolerance takes up binary rounding, as in 1 - 0.799. A NaN fill would fail here as
        // well, since no comparison with NaN holds.
        QVERIFY2(std::abs(g.fill - fill) < 1e-9, qPrintable(QString::number(g.fill)));
        QCOMPARE(g.warning, orange);
        QVERIFY(g.resetText.isEmpty());
    }

    // Huge readings are printed in full from the double: no integer conversion.
    void gaugeHugeReading()
    {
        // Next to 1e300 the 100 is lost in the double's precision, so the remainder is -1e300, far
        // outside a 64-bit integer.
        const LimitGauge huge = LimitGauge::of({1e300, std::nullopt, "7D", false}, 80, berlin, "en_US");
        QVERIFY2(huge.caption.startsWith("7D -1000000000") && huge.caption.endsWith("% remaining"),
                 qPrintable(huge.caption.left(40)));
        // 1e300 has 301 digits before the decimal point. Only their number is checked, because the
        // nearest double is not exactly that power of ten.
        QCOMPARE(huge.caption.size(), QString("7D -").size() + 301 + QString("% remaining").size());
        QCOMPARE(huge.fill, 0.02);
        QVERIFY(huge.warning);
        const LimitGauge negative = LimitGauge::of({-1e300, std::nullopt, "7D", false}, 80, berlin, "en_US");
        QCOMPARE(negative.fill, 1.0);
        QVERIFY(!negative.warning);
    }

    void resetTime_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("en_US") << QByteArray("en_US") << "Wed 9:05 PM";
        QTest::newRow("de_DE") << QByteArray("de_DE") << "Mi., 21:05";
    }
    void resetTime()
    {
        QFETCH(QByteArray, locale);
        QFETCH(QString, text);
        // 20:05 UTC is 21:05 in Berlin in December, so the time has to be converted to the zone
        // before it is formatted. The locale comes in as an argument; the default stays US English
        // even in the German row.
        const LimitWindow window{40, at("2026-12-16T20:05:00Z"), "5H", false};
        QCOMPARE(plainSpaces(LimitGauge::of(window, 80, berlin, locale).resetText), text);
    }

    void newTabStartsOnAllOfTheMonth_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("month");
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "December 2026";
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "Dezember 2026";
    }
    // The month title follows the default locale, while the menu labels and the captions used to
    // look up figures stay English in both rows.
    void newTabStartsOnAllOfTheMonth()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, month);
        QLocale::setDefault(locale);
        UsageTab tab(*store);
        // The figures are read right below without running the event loop, so the refresh has to
        // happen now.
        tab.refresher()->flush();
        QStringList labels;
        for (DarkMenuLabel *menu : tab.menus())
            labels << menu->label();
        QCOMPARE(labels, (QStringList{"Month", "All agents", "All models", "All projects"}));
        QCOMPARE(tab.activity()->monthTitle(), month);
        // The 31 is the length of December, not the 16 days gone by so far.
        QCOMPARE(tab.activity()->value("Active days"), QString("0/31"));
        QCOMPARE(tab.activity()->value("Tokens"), QString("0"));
        // isHidden() tells of the chart's own state. isVisible() would be false in any case,
        // because the tab itself is not shown.
        QVERIFY(tab.activity()->chart()->isHidden());
        QCOMPARE(tab.pinButton()->toolTip().contains("Pin usage widget"), true);
    }

    // The menus list the store's names; choosing one filters the activity card
    // on the raw name, and outside names show as typed.
    void filterMenus()
    {
        // The costs are chosen so that a wrong filter shows in the sum: 7.50 in all, 3.50 for
        // Claude, 4.00 for Codex and 2.00 for Claude on the 16th.
        feed({bucket("2026-12-15T10:00:00+01:00", AgentKind::claude, "claude-opus-4-5", "R&D", 1.5),
              bucket("2026-12-16T10:00:00+01:00", AgentKind::claude, "claude-opus-4-5", "north", 2),
              bucket("2026-12-16T11:00:00+01:00", AgentKind::codex, "gpt-5", "a-very-long-project", 4)});
        UsageTab tab(*store);
        tab.refresher()->flush();
        const QList<DarkMenuLabel *> menus = tab.menus();
        QCOMPARE(tab.activity()->value("Cost"), QString("$7.50"));
        QCOMPARE(tab.activity()->value("Forecast"), QString("$14.53")); // 7.5 / 16 × 31
        QCOMPARE(tab.activity()->value("Active days"), QString("2/31"));
        QVERIFY(!tab.activity()->chart()->isHidden());

        // Upper case sorts before lower case. The ampersand is doubled because QMenu takes a
        // single one as a shortcut mark; the label and the filter keep "R&D".
        QCOMPARE(itemTexts(menus[3]), (QStringList{"All projects", "R&&D", "a-very-long-project", "north"}));
        choose(menus[3], "R&&D");
        QCOMPARE(menus[3]->label(), QString("R&D"));
        QCOMPARE(tab.filters().project, std::optional<QString>("R&D"));
        QCOMPARE(tab.activity()->value("Cost"), QString("$1.50"));
        QVERIFY(tab.activity()->chart()->isHidden()); // one day only

        choose(menus[3], "a-very-long-project");
        QCOMPARE(menus[3]->label(), QString("a-very-long-pro…"));
        choose(menus[3], "All projects");

        QCOMPARE(itemTexts(menus[2]).first(), QString("All models"));
        // "All models" plus two names, since both Claude buckets share one model.
        QCOMPARE(itemTexts(menus[2]).size(), 3);
        choose(menus[1], "Codex");
        QCOMPARE(menus[1]->label(), QString("Codex"));
        QCOMPARE(tab.activity()->value("Cost"), QString("$4.00"));
        // For a single day the forecast is the cost itself, with nothing projected.
        choose(menus[0], "Today");
        QCOMPARE(tab.activity()->value("Forecast"), QString("$4.00"));
        QCOMPARE(tab.activity()->value("Active days"), QString("1/1"));
        choose(menus[1], "Claude");
        QCOMPARE(tab.activity()->value("Cost"), QString("$2.00"));

        // A new store list reaches the menu the next time it opens; the chosen
        // project stays chosen though no bucket names it any more.
        choose(menus[3], "north");
        // This bucket fits the chosen day and agent, so the zero cost below comes from the project
        // filter alone.
        feed({bucket("2026-12-16T10:00:00+01:00", AgentKind::claude, "claude-opus-4-5", "south", 3)});
        tab.refresher()->flush();
        QCOMPARE(itemTexts(menus[3]), (QStringList{"All projects", "south"}));
        QCOMPARE(menus[3]->label(), QString("north"));
        QCOMPARE(tab.activity()->value("Cost"), QString("$0.00"));
    }

    void projectLabel_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::newRow("16 characters show whole") << "sixteen-chars-xx" << "sixteen-chars-xx";
        QTest::newRow("17 show 15 and an ellipsis") << "seventeen-chars-x" << "seventeen-chars…";
    }
    // A label never exceeds 16 characters in these rows: the cut to 15 leaves room for the
    // ellipsis.
    void projectLabel()
    {
        QFETCH(QString, name);
        QFETCH(QString, label);
        QCOMPARE(UsageTabFigures::projectLabel(name), label);
    }

    // The second click finds the usage widget already there and changes nothing, so the callback
    // counts one change and not two.
    void pinTwiceGivesOneWidget()
    {
        int changed = 0;
        store->setOnWidgetsChanged([&] { ++changed; });
        UsageTab tab(*store);
        tab.pinButton()->click();
        tab.pinButton()->click();
        QCOMPARE(store->widgets().size(), 1);
        QCOMPARE(store->widgets().first().kind, WidgetKind::usage);
        QVERIFY(!store->widgets().first().sessionId);
        QCOMPARE(changed, 1);
        QVERIFY(!tab.pinButton()->isActive());
    }

    // Claude always has its two gauges; the Codex card comes with the first
    // reading and shows its windows in order with their reset times.
    void limitCards()
    {
        UsageTab tab(*store);
        tab.refresher()->flush();
        QCOMPARE(tab.claudeCard()->gauges().size(), 2);
        QVERIFY(tab.claudeCard()->gauges()[0].caption.startsWith("5H "));
        QVERIFY(tab.claudeCard()->gauges()[1].caption.startsWith("7D "));
        QVERIFY(tab.claudeCard()->gauges()[1].resetText.isEmpty());
        QVERIFY(tab.codexCard()->isHidden());

        RateLimits limits;
        // The window lengths are minutes: 300 / 60 gives the 5 hours of "5H", and 10080 / 1440 the
        // 7 days of "7D".
        limits.primary = RateWindow{150, 300, at("2026-12-16T20:05:00Z")};
        limits.secondary = RateWindow{30, 10080, std::nullopt};
        // Dated by the store's clock, because the wall clock has no relation to the fixed time the
        // store works with.
        limits.observedAt = store->now();
        tab.show();
        feed({}, limits);
        QTRY_VERIFY(!tab.codexCard()->isHidden());
        const QList<LimitGauge> codex = tab.codexCard()->gauges();
        QCOMPARE(codex.size(), 2);
        // The cap does not come from LimitGauge::of(), which gives -50% for the same reading in
        // gauge().
        QCOMPARE(codex[0].caption, QString("5H 0% remaining")); // 150 % used shows as all used
        QCOMPARE(plainSpaces(codex[0].resetText), QString("Wed 9:05 PM"));
        QCOMPARE(codex[1].caption, QString("7D 70% remaining"));

        // The card as drawn: captions as plain text, the reset time only where there is one.
        QStringList captions, resets;
        for (auto *label : tab.codexCard()->findChildren<ElidedLabel *>("caption"))
            captions << label->text();
        for (auto *label : tab.codexCard()->findChildren<QLabel *>("reset"))
            QCOMPARE(label->textFormat(), Qt::PlainText);
        for (auto *label : shownChildren<QLabel>(*tab.codexCard(), "reset"))
            resets << plainSpaces(label->text());
        QCOMPARE(captions, (QStringList{"5H 0% remaining", "7D 70% remaining"}));
        QCOMPARE(resets, QStringList{"Wed 9:05 PM"});
    }

    void chartBars_data()
    {
        QTest::addColumn<QList<UsageDay>>("days");
        QTest::addColumn<QList<QRectF>>("bars");
        // Days 4 to 6 take three slots of 40, with day 5 left empty. A bar is 28.8 wide and
        // centred in its slot, so x is 20 - 14.4 = 5.6 and 100 - 14.4 = 85.6. y counts from the
        // top: half the highest cost is 23 high and starts at 23.
        const qreal slot = 120.0 / 3, width = slot * 0.72;
        QTest::newRow("a gap for the day between, heights against the costliest")
            << QList<UsageDay>{{Date(), 4, 1}, {Date(), 6, 2}}
            << QList<QRectF>{{slot / 2 - width / 2, 23, width, 23}, {slot * 2.5 - width / 2, 0, width, 46}};
        // With a highest cost of 0, dividing by it would give NaN; the bars have to lie flat on
        // the bottom edge at 46 instead.
        QTest::newRow("days that all cost nothing give empty bars")
            << QList<UsageDay>{{Date(), 0, 0}, {Date(), 1, 0}}
            << QList<QRectF>{{30.0 - 21.6, 46, 43.2, 0}, {90.0 - 21.6, 46, 43.2, 0}};
        QTest::newRow("no days, no bars") << QList<UsageDay>{} << QList<QRectF>{};
    }
    void chartBars()
    {
        QFETCH(QList<UsageDay>, days);
        QFETCH(QList<QRectF>, bars);
        const QList<QRectF> rects = DailyCostBars::barRects(days, QSizeF(120, 46));
        // A mismatch leaves the test here, which keeps bars[i] below within its list.
        QCOMPARE(rects.size(), bars.size());
        for (qsizetype i = 0; i < rects.size(); ++i) {
            QVERIFY2(std::abs(rects[i].x() - bars[i].x()) < 1e-6 && std::abs(rects[i].y() - bars[i].y()) < 1e-6
                         && std::abs(rects[i].width() - bars[i].width()) < 1e-6
                         && std::abs(rects[i].height() - bars[i].height()) < 1e-6,
                     qPrintable(QString("%1 %2 %3 %4").arg(rects[i].x()).arg(rects[i].y()).arg(rects[i].width())
                                    .arg(rects[i].height())));
        }
    }
};

// The Q_OBJECT class is declared in this .cpp file, so the moc output has to be included after it.
QTEST_MAIN(UsageTabTest)
#include "tst_usagetab.moc"
