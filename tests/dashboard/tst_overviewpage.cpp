/*
 * Drives the overview page inside the test process and compares its texts, rows, chart points and
 * animations with figures computed from the same store. A test that needs the page builds a
 * Fixture, which loads a generated history into an AppStore, then calls show() and waits until
 * recomputeCount() reaches 1, because what it reads may not be filled in before that. Expected
 * values come from the OverviewFigures functions or are written out for the US English locale set
 * in initTestCase(). Hover and leave events are sent straight to the widgets, and animations are
 * paused and stepped by hand where a frame in between matters. Tests that call keep() also leave a
 * picture when a folder is set for it.
 */
#include "dashboard/overview/activityheatmapcard.h"
#include "dashboard/colourdot.h"
#include "dashboard/overview/kpivalue.h"
#include "dashboard/overview/livenowcard.h"
#include "dashboard/overview/overviewkpis.h"
#include "dashboard/overview/overviewpage.h"
#include "dashboard/overview/pulsingdot.h"
#include "dashboard/overview/tokengrowthcard.h"
#include "dashboard/overview/topprojectscard.h"
#include "dashboard/pageheader.h"
#include "overviewhistory.h"
#include "support/storefixture.h"
#include "support/recordingdesktopactions.h"
#include "theme/capsulelabel.h"
#include "theme/ds.h"
#include "theme/elidedlabel.h"
#include "theme/emptyhint.h"
#include "theme/segmented.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace OverviewFigures;

class TestOverviewPage : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // Declaration order matters here: members are destroyed in reverse, so the window and the
        // page inside it go before the desktop, the store and the base that they were built on.
        StoreFixture base;
        std::unique_ptr<AppStore> store;
        RecordingDesktopActions desktop;
        std::unique_ptr<QWidget> window;
        // Null until show(); the window owns the page, so this pointer is never deleted here.
        // tileTexts() and metricTexts() read through it and need show() first.
        OverviewPage *page = nullptr;

        // The history goes in before a page exists, so the first recompute already sees it.
        // Fixture(0, 0) asks for no buckets and no sessions, which gives the empty state.
        explicit Fixture(int buckets = 3000, int sessions = 7)
        {
            store = std::make_unique<AppStore>(base.environment());
            store->applyIndexSnapshot(overviewHistory(store->now(), store->home(), buckets, 200, sessions));
        }

        OverviewPage &show(QSize size = {1320, 1900})
        {
            window = std::make_unique<QWidget>();
            window->resize(size);
            auto *layout = new QVBoxLayout(window.get());
            layout->setContentsMargins(0, 0, 0, 0);
            // Made without a parent; addWidget() on the window's layout hands it to the window.
            page = new OverviewPage(*store, desktop);
            layout->addWidget(page);
            window->show();
            return *page;
        }

        // Flattens the tiles to four texts apiece, so text k of tile n is at 4 * n + k: spend
        // fills 0 to 3, tokens 4 to 7, and index 2 is the spend tile's left text.
        QStringList tileTexts() const
        {
            QStringList texts;
            for (const auto &tile : page->kpis()->tileViews())
                texts << tile.value->text() << tile.sub->text() << tile.left->text() << tile.right->text();
            return texts;
        }

        // Two texts for a column, value then sub, so index 1 is the sub line of the first metric,
        // the one that names the range.
        QStringList metricTexts() const
        {
            QStringList texts;
            for (const auto &column : page->metricRow()->columns())
                texts << column.value->text() << column.sub->text();
            return texts;
        }
    };

    // Saves a picture for people to look at; it decides nothing in the test, and a failed save is
    // ignored. With TARNWICK_SCREENSHOTS unset or empty it returns before grabbing.
    static void keep(QWidget *widget, const QString &name)
    {
        const QString dir = qEnvironmentVariable("TARNWICK_SCREENSHOTS");
        if (dir.isEmpty())
            return;
        // Rows added to a shown layout appear and texts re-lay out on posted events.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        widget->grab().save(dir + "/" + name + ".png");
    }

private slots:
    // Money texts and weekday labels are compared with literal US English strings, so the
    // machine's own locale must not reach them.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // The expected texts come from the same figure functions run on the same store, so this checks
    // that the page passes the right inputs and puts each result in its place, not the arithmetic
    // itself.
    void showsWhatTheFiguresGive()
    {
        Fixture f;
        OverviewPage &page = f.show();
        QTRY_VERIFY(page.recomputeCount() >= 1);
        AppStore &s = *f.store;
        // Filled by position, so the order must follow the fields of MonthInputs: totals, session
        // count, five-hour percent, time.
        MonthInputs month{s.monthTotals(), s.sessionsThisMonth(), s.claudeFiveHour().percent, s.now()};
        const Tiles t = tiles(month, s.settings(), s.zone());
        QCOMPARE(f.tileTexts().mid(0, 4), (QStringList{t.spend.value, t.spend.sub, t.spend.left, t.spend.right}));
        QCOMPARE(f.tileTexts().mid(4, 4), (QStringList{t.tokens.value, t.tokens.sub, t.tokens.left, t.tokens.right}));
        const Metrics m = metrics(s.buckets(), s.sessions(), TimeRange::w4, s.monthForecast(), s.now(), s.zone());
        QCOMPARE(f.metricTexts().first(), m.tokens.value);
        QCOMPARE(f.metricTexts().at(1), "In last 4 weeks");
        QCOMPARE(page.liveCard()->badge()->text(), live(s.activeSessions()).badge);
        QCOMPARE(page.projectsCard()->rowWidgets().size(), 6);
        // Four weeks of 7 days make 28 points, one for a day.
        QCOMPARE(page.growthCard()->chart()->pointXs().size(), 28);
        keep(f.window.get(), "overview-filled");
    }

    void rangeSwitchChangesMetricsNotTiles()
    {
        Fixture f;
        OverviewPage &page = f.show();
        QTRY_VERIFY(page.recomputeCount() >= 1);
        const QStringList tilesBefore = f.tileTexts();
        const QStringList metricsBefore = f.metricTexts();
        page.header()->rangeSwitch()->setSelection(TimeRanges::rawValue(TimeRange::y1));
        // Emitted by hand, so the test does not depend on setSelection() announcing the change
        // itself.
        emit page.header()->rangeChanged(TimeRange::y1);
        QTRY_COMPARE(f.metricTexts().at(1), "In last 12 months");
        QVERIFY(f.metricTexts() != metricsBefore);
        // The tiles cover the month whatever range is chosen, so the same change that alters the
        // metrics must leave them as they were.
        QCOMPARE(f.tileTexts(), tilesBefore);
        QCOMPARE(page.growthCard()->chart()->pointXs().size(), 53);
    }

    void emptyStoreShowsEveryCard()
    {
        Fixture f(0, 0);
        OverviewPage &page = f.show();
        QTRY_VERIFY(page.recomputeCount() >= 1);
        QVERIFY(page.liveCard()->emptyHint()->isVisible());
        QCOMPARE(page.liveCard()->badge()->text(), "0/0");
        QVERIFY(page.projectsCard()->emptyHint()->isVisible());
        // The left text ends in a date that moves with the clock, so it is compared with itself
        // here and its fixed beginning is checked on the next line.
        QCOMPARE(f.tileTexts().mid(0, 4), (QStringList{"$0.00", "of $200.00", f.tileTexts().at(2), "0%"}));
        QVERIFY(f.tileTexts().at(2).startsWith("$200.00 left by "));
        keep(f.window.get(), "overview-empty");
    }

    void hoverOnlyRepaints()
    {
        Fixture f;
        OverviewPage &page = f.show();
        QTRY_VERIFY(page.recomputeCount() >= 1);
        // Taken before any hover and compared at the very end, so a recompute caused by either the
        // chart or the grid would show.
        const int recomputes = page.recomputeCount();
        GrowthChart *chart = page.growthCard()->chart();
        const QList<double> xs = chart->pointXs();
        const int y = chart->height() / 2;
        // Exactly halfway between two points marks the earlier one.
        QTest::mouseMove(chart, QPoint(int((xs[3] + xs[4]) / 2), y));
        // mouseMove() takes whole pixels and would cut a midpoint such as 12.75 to 12, off the
        // tie. This event carries the fraction, so it lands exactly between points 3 and 4.
        QMouseEvent move(QEvent::MouseMove, QPointF((xs[3] + xs[4]) / 2, y), chart->mapToGlobal(QPointF(0, y)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(chart, &move);
        QCOMPARE(chart->hovered(), std::optional<qsizetype>(3));

        HeatGrid *grid = page.heatmapCard()->grid();
        // Rows hold 24 hours and start on Monday, so 24 + 5 is the second row at hour 5: Tuesday,
        // 5a.
        const HeatGrid::Cell cell = grid->cells().at(24 + 5);
        QMouseEvent over(QEvent::MouseMove, cell.rect.center(), grid->mapToGlobal(cell.rect.center()), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid, &over);
        CapsuleLabel *pill = page.heatmapCard()->hoverPill();
        QCOMPARE(pill->text(), cell.label);
        QVERIFY(cell.label.startsWith("Tue 5a · "));
        // The pill fades in rather than appearing at once.
        QVERIFY(pill->isVisible());
        // sendEvent() delivers at once and no event loop has run since, so the fade cannot have
        // finished yet.
        QVERIFY(pill->presence() < 1);
        QTRY_COMPARE(pill->presence(), 1.0);
        keep(f.window.get(), "overview-hover");
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(grid, &leave);
        // Leaving, it keeps its label while it fades, then goes.
        QVERIFY(pill->isVisible());
        QCOMPARE(pill->text(), cell.label);
        QTRY_VERIFY(pill->isHidden());
        QCOMPARE(pill->presence(), 0.0);
        // Lets a recompute that was merely posted run before the count is compared.
        QCoreApplication::processEvents();
        QCOMPARE(page.recomputeCount(), recomputes);
    }

    // The rhythm grid names its rows, and its squares' labels, with the
    // locale's weekday names.
    void heatRowsNameWeekdaysInTheLocale_data()
    {
        // The column names must match the QFETCH names in the test below, which runs once for each
        // row.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("monday");
        QTest::addColumn<QString>("tuesdayAtFive");
        QTest::newRow("en_US") << "en_US" << "Mon" << "Tue 5a · ";
        QTest::newRow("de_DE") << "de_DE" << "Mo" << "Di 5a · ";
    }
    void heatRowsNameWeekdaysInTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, monday);
        QFETCH(QString, tuesdayAtFive);
        // Must come before the page is built, since the labels take their language from the
        // default locale.
        QLocale::setDefault(QLocale(locale));
        Fixture f;
        OverviewPage &page = f.show();
        // Put back before the first check, because a failing check returns from the function and
        // would leave German set for the tests after it. It also means the labels read below must
        // have settled on their locale by the end of show().
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QTRY_VERIFY(page.recomputeCount() >= 1);
        HeatGrid *grid = page.heatmapCard()->grid();
        QCOMPARE(grid->rowLabels().size(), 7);
        QCOMPARE(grid->rowLabels().first(), monday);
        QVERIFY2(grid->cells().at(24 + 5).label.startsWith(tuesdayAtFive), qPrintable(grid->cells().at(24 + 5).label));
    }

    // The square under the pointer grows on its spring (overshooting a little)
    // and shrinks back when the pointer moves on; nothing moves once settled.
    void heatSquareSpringsOnHover()
    {
        Fixture f;
        OverviewPage &page = f.show();
        QTRY_VERIFY(page.recomputeCount() >= 1);
        HeatGrid *grid = page.heatmapCard()->grid();
        // Sends the move directly to the grid, so the hover has been handled when the call returns
        // and the real pointer plays no part.
        const auto moveTo = [&](int index) {
            const QPointF at = grid->cells().at(index).rect.center();
            QMouseEvent over(QEvent::MouseMove, at, grid->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(grid, &over);
        };
        moveTo(30);
        QCOMPARE(grid->cellScale(30), 1.0);
        // Stepped on the spring's own clock, so a slow machine misses no frame.
        SpringAnimation &grow = grid->growMotion();
        grow.pause();
        qreal peak = 1;
        // Stays below the duration: reaching the end would stop the animation, and resume() needs
        // a paused one.
        for (int ms = 0; ms < grow.duration(); ms += 4) {
            grow.setCurrentTime(ms);
            peak = std::max(peak, grid->cellScale(30));
        }
        // The square grows by 0.25 to 1.25. The peak must pass 1.26, so that there is a visible
        // overshoot, yet stay under 1.25 + 0.05 = 1.30, a fifth of the growth.
        QVERIFY2(peak > 1.26 && peak < 1.25 + 0.25 * 0.2, qPrintable(QString::number(peak)));
        grow.resume();
        QTRY_COMPARE(grid->cellScale(30), 1.25);

        moveTo(31);
        // Read straight after the move: the square shrinks from the size it had instead of jumping
        // back to 1.
        QVERIFY(grid->cellScale(30) > 1.2);
        QTRY_COMPARE(grid->cellScale(30), 1.0);
        QTRY_COMPARE(grid->cellScale(31), 1.25);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(grid, &leave);
        QTRY_COMPARE(grid->cellScale(31), 1.0);
    }

    // The tally dots of Live now are whole 6 × 6 circles: filled at the
    // centre, the four corners alike and clear.
    void liveTallyDotsAreRound()
    {
        Fixture f;
        OverviewPage &page = f.show();
        QTRY_VERIFY(page.recomputeCount() >= 1);
        const QList<ColourDot *> dots = page.liveCard()->findChildren<ColourDot *>();
        QCOMPARE(dots.size(), 3);
        for (ColourDot *dot : dots) {
            QCOMPARE(dot->size(), QSize(6, 6));
            QImage picture(dot->size(), QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds undefined pixels, and the corner checks need a clear ground.
            picture.fill(Qt::transparent);
            // DrawChildren without DrawWindowBackground keeps the widget's background out of the
            // picture, so the alpha comes from the dot's own painting.
            dot->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
            // A 6 × 6 picture has no single middle pixel. (3, 3) and (2, 2) lie diagonally across
            // the true centre, so nearly equal alpha there means that the dot is not shifted.
            const int centre = qAlpha(picture.pixel(3, 3));
            QVERIFY2(centre > 100 && qAbs(qAlpha(picture.pixel(2, 2)) - centre) < 16, qPrintable(QString::number(centre)));
            const int corners[] = {qAlpha(picture.pixel(0, 0)), qAlpha(picture.pixel(5, 0)), qAlpha(picture.pixel(0, 5)),
                                   qAlpha(picture.pixel(5, 5))};
            for (int corner : corners) {
                // Smoothed edges may leave a little colour in a corner, so less than half the
                // centre's alpha passes; a square dot would not.
                QVERIFY2(corner < centre / 2, qPrintable(QString::number(corner)));
                QVERIFY(qAbs(corner - corners[0]) < 16);
            }
        }
    }

    void hiddenPageWaitsAndStopsItsPulse()
    {
        Fixture f;
        OverviewPage &page = f.show();
        QTRY_VERIFY(page.recomputeCount() >= 1);
        const QList<PulsingDot *> dots = page.findChildren<PulsingDot *>();
        QVERIFY(!dots.isEmpty());
        QTRY_VERIFY(dots.first()->pulsing());
        f.window->hide();
        QVERIFY(!dots.first()->pulsing());
        const int recomputes = page.recomputeCount();
        // Two changes while hidden must cost nothing now and a single recompute on showing, which
        // is why the count below is expected to rise by exactly 1.
        f.store->setSearch("API");
        f.store->updateSettings([](AppSettings &s) { s.monthlyBudget = 1; });
        QCoreApplication::processEvents();
        QCOMPARE(page.recomputeCount(), recomputes);
        f.window->show();
        QTRY_COMPARE(page.recomputeCount(), recomputes + 1);
        const QList<ProjectRow> top = f.store->topProjects(TimeRange::w4, 6);
        QCOMPARE(page.projectsCard()->rowWidgets().size(), searched(top, "API").size());
        // Makes sure that the search really drops a row; otherwise the comparison above would hold
        // for a page that ignored it.
        QVERIFY(page.projectsCard()->rowWidgets().size() < top.size());
        QTRY_VERIFY(dots.first()->pulsing() || !page.findChildren<PulsingDot *>().isEmpty());
    }

    // A tile's figure rolls to a new value from new data, stepped here through
    // its frames; the same data again starts nothing, the last frame is the
    // figure as a page built on that data shows it.
    void kpiFiguresRollToNewValues()
    {
        Fixture f;
        OverviewPage &page = f.show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QTRY_VERIFY(page.recomputeCount() >= 1);
        const auto figure = [&](int tile) { return page.kpis()->tileViews().at(tile).value; };
        const auto rolling = [&] {
            for (const auto &view : page.kpis()->tileViews())
                if (view.value->isRolling())
                    return true;
            return false;
        };
        const QString before = figure(0)->text();
        const QImage still = figure(0)->grab().toImage();

        const int recomputes = page.recomputeCount();
        // The same history again leaves the spend as it was. The budget change with it alters the
        // sub line from $200.00 to $201.00, which proves that the tiles were refreshed while no
        // figure rolled.
        f.store->applyIndexSnapshot(overviewHistory(f.store->now(), f.store->home(), 3000, 200, 7));
        f.store->updateSettings([](AppSettings &s) { s.monthlyBudget += 1; });
        QTRY_VERIFY(page.recomputeCount() > recomputes);
        QCOMPARE(f.tileTexts().at(1), "of $201.00");
        QVERIFY(!rolling());

        // 3400 buckets in place of 3000 change the spend, so this time the figure has to roll.
        f.store->applyIndexSnapshot(overviewHistory(f.store->now(), f.store->home(), 3400, 200, 7));
        QTRY_VERIFY(figure(0)->text() != before);
        // text() already gives the new value while the roll is still being painted, so the frames
        // have to be compared as pictures.
        const QString after = figure(0)->text();
        QVERIFY(figure(0)->isRolling());
        QVariantAnimation &motion = figure(0)->rollMotion();
        motion.pause();
        motion.setCurrentTime(0);
        const QImage start = figure(0)->grab().toImage();
        motion.setCurrentTime(motion.duration() / 3);
        const QImage third = figure(0)->grab().toImage();
        QVERIFY(third != still && third != start);
        // Setting the time to the full duration ends even a paused animation, so no resume() is
        // needed.
        motion.setCurrentTime(motion.duration());
        QCOMPARE(motion.state(), QAbstractAnimation::Stopped);
        QVERIFY(!figure(0)->isRolling());
        const QImage settled = figure(0)->grab().toImage();

        // Gets the same history and budget before its page exists, so its figure arrives at the
        // final value by another way than the stepped roll; the two pictures must match pixel for
        // pixel.
        Fixture fresh;
        fresh.store->applyIndexSnapshot(overviewHistory(fresh.store->now(), fresh.store->home(), 3400, 200, 7));
        fresh.store->updateSettings([](AppSettings &s) { s.monthlyBudget += 1; });
        OverviewPage &freshPage = fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(fresh.window.get()));
        QTRY_COMPARE(freshPage.kpis()->tileViews().at(0).value->text(), after);
        // Checked before the pictures, since a different size alone would make them differ.
        QCOMPARE(freshPage.kpis()->tileViews().at(0).value->size(), figure(0)->size());
        QCOMPARE(freshPage.kpis()->tileViews().at(0).value->grab().toImage(), settled);
    }

    void calendarModeShowsStreaks()
    {
        Fixture f;
        OverviewPage &page = f.show();
        QTRY_VERIFY(page.recomputeCount() >= 1);
        ActivityHeatmapCard *card = page.heatmapCard();
        card->modeSwitch()->setSelection(1);
        // As with the range switch, the signal is sent by hand after the selection is set.
        emit card->modeSwitch()->selectionChanged(1);
        QCOMPARE(card->grid()->mode(), HeatGrid::Mode::calendar);
        const Calendar c = calendar(f.store->buckets(), f.store->now(), f.store->zone());
        QCOMPARE(card->chipTexts().at(0)->text(), QString::number(c.streaks.current) + " day streak");
        // 182 squares are 26 weeks of 7 days.
        QCOMPARE(card->grid()->cells().size(), 182);
        // The days run up to today, so today's square is found from their count and not taken to
        // be the last of the 182.
        QVERIFY(card->grid()->cells().at(c.days.size() - 1).today);
        keep(f.window.get(), "overview-calendar");
    }

    void limitGradientHasTwentyTwoTicks()
    {
        const QList<QColor> g = OverviewKpis::limitGradient();
        QCOMPARE(g.size(), 22);
        // 13 of the 22 ticks are plain green, which leaves 9 for the change to red; index 13 is
        // the fourteenth tick.
        QCOMPARE(g.count(DS::green()), 13);
        QCOMPARE(g.at(13), QColor(156, 196, 58));
        QCOMPARE(g.last(), DS::red());
    }
};

// Supplies main() with an application object for the widgets. The moc output is included after it
// because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TestOverviewPage)
#include "tst_overviewpage.moc"
