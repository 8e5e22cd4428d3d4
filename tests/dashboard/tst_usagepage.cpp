/*
 * Drives the usage page through two routes: on its own in a plain window, and built by the
 * dashboard when the store switches to it. Each test loads a generated history into the store,
 * lets the page compute with flush(), and then reads the cards' texts, series and bar counts.
 * Recompute counters tell a needed update from a wasted one: a new range or new data costs one
 * recompute, while searching and hovering cost none. Because flush() applies pending work at once,
 * figures can be compared right after it, whereas page switches, layout and animations are polled.
 */
#include "dashboard/pageheader.h"
#include "dashboard/sessions/sessionstable.h"
#include "dashboard/usage/attentioncard.h"
#include "dashboard/usage/monthlybarscard.h"
#include "dashboard/usage/sparkcard.h"
#include "dashboard/usage/usagepage.h"
#include "dashboard/pagescroll.h"
#include "dashboardfixture.h"
#include "overviewhistory.h"
#include "theme/segmented.h"

#include <QScrollBar>
#include <QtTest>

namespace {

// Sends the move straight to the widget, so the real pointer stays where it is and the handler has
// run by the time this returns. No button is held, which makes it a hover and not a drag.
void moveTo(QWidget &widget, QPointF at)
{
    QMouseEvent event(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

// Holds copies of what the cards show at one moment, so figures from before a change can be
// compared with those after it. The braces in of() fill the fields by position, so a field added
// or moved here has to be added or moved there too.
struct Shown
{
    QString spend, peak, cache, tokens;
    QList<double> spendSeries, tokenSeries;
    int bars = 0;
    QString barsTotal;

    static Shown of(const UsagePage &page)
    {
        return {page.spendCard()->value(),
                page.peakCard()->value(),
                page.cacheCard()->value(),
                page.tokensCard()->value(),
                page.spendCard()->sparkline()->series(),
                page.tokensCard()->sparkline()->series(),
                page.barsCard()->plot()->columnCount(),
                page.barsCard()->totalText()};
    }
};

// The page in a window of the dashboard's size, shown and computed.
UsagePage *showPage(DashboardFixture &f, QWidget &window)
{
    window.resize(1320, 900);
    // The window owns the page as its parent, so callers keep the plain pointer only as long as
    // their window lives.
    auto *page = new UsagePage(*f.store, f.desktop, &window);
    page->resize(window.size());
    window.show();
    // A window that never gets exposed yields nullptr. Callers check for it with QVERIFY, as that
    // macro can only end the test function it stands in.
    if (!QTest::qWaitForWindowExposed(&window))
        return nullptr;
    page->flush();
    return page;
}

} // namespace

class TestUsagePage : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test, since the size test sets a German default locale and the texts
    // expected elsewhere, such as "$0.00", are in US format.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // At the window's minimum size the cards stack and the page fits across:
    // nothing to scroll sideways, hovered or not, on days of long names too.
    void fitsAcrossAtTheMinimumSize_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDate>("day");
        // Each named day gives two rows, one for each locale, because the length of day names and
        // numbers depends on both.
        for (const TestClock::NamedDay &day : TestClock::namedDays())
            for (const char *locale : {"en_US", "de_DE"})
                QTest::addRow("%s %s", day.name, locale) << QString(locale) << day.day;
    }
    void fitsAcrossAtTheMinimumSize()
    {
        QFETCH(QString, locale);
        QFETCH(QDate, day);
        // The locale is set before the fixture and its widgets exist, so the texts are formatted
        // and measured in it from the start.
        QLocale::setDefault(QLocale(locale));
        DashboardFixture f(TestClock::noonOf(day));
        f.store->applyIndexSnapshot(overviewHistory(f.store->now(), f.base.env.home(), 6000, 700, 14));
        f.show();
        f.window->resize(1080, 700);
        f.store->setDashPage(DashPage::usage);
        QTRY_VERIFY(qobject_cast<UsagePage *>(f.view->currentPage()));
        // QTRY_VERIFY only waits for the page to become current, so the pointer has to be fetched
        // again afterwards.
        auto *page = qobject_cast<UsagePage *>(f.view->currentPage());
        page->flush();
        auto *scroll = page->findChild<PageScroll *>();
        QVERIFY(scroll);
        // Waits until the bars card sits higher than the attention card. Measuring before the
        // layout has settled would test the wrong arrangement.
        QTRY_VERIFY(page->barsCard()->y() < page->attentionCard()->y()); // stacked
        QCoreApplication::processEvents();
        // A maximum of 0 means the content is no wider than the viewport. The message gives the
        // overflow and both widths, to show how far a failing locale and day are off.
        QVERIFY2(scroll->horizontalScrollBar()->maximum() == 0,
                 qPrintable(QStringLiteral("scrolls %1 px across; content %2 wide in %3")
                                .arg(scroll->horizontalScrollBar()->maximum())
                                .arg(scroll->widget()->minimumSizeHint().width())
                                .arg(scroll->viewport()->width())));
        // The casts give both cards one common type, which the braced list needs to be looped
        // over.
        for (TitledCard *card :
             {static_cast<TitledCard *>(page->barsCard()), static_cast<TitledCard *>(page->attentionCard())}) {
            QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
            QCoreApplication::sendEvent(card, &enter);
            // Hovering enlarges the card by 1.5 %. The width is checked only once the scale is
            // within 0.0005 of 1.015, as an overflow would be largest at full size.
            QTRY_VERIFY(qAbs(card->hoverScale() - 1.015) < 0.0005);
            QCoreApplication::processEvents();
            QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(card, &leave);
        }
    }

    void theFactoryBuildsTheUsagePage()
    {
        DashboardFixture f;
        f.show();
        f.store->setDashPage(DashPage::usage);
        QTRY_VERIFY(qobject_cast<UsagePage *>(f.view->currentPage()));
        auto *page = qobject_cast<UsagePage *>(f.view->currentPage());
        QCOMPARE(page->range(), TimeRange::m6);
        // The order matters as well as the content: the range test clicks the segment at index 2
        // and expects 1Y.
        QCOMPARE(page->header()->rangeSwitch()->options(),
                 (QVariantList{QVariant::fromValue(TimeRange::m3), QVariant::fromValue(TimeRange::m6),
                               QVariant::fromValue(TimeRange::y1)}));
        QCOMPARE(page->sessionsTable()->title(), QString("Recent sessions"));
    }

    void rangeSwitchUpdatesTheCardsInPlace()
    {
        DashboardFixture f;
        AppStore &store = *f.store;
        store.applyIndexSnapshot(overviewHistory(store.now(), f.base.env.home(), 6000, 700, 14));
        QWidget window;
        UsagePage *page = showPage(f, window);
        QVERIFY(page);

        const Shown sixMonths = Shown::of(*page);
        QCOMPARE(sixMonths.bars, 6);
        // One point a day: 182 for six months here, and 365 once the range is a year.
        QCOMPARE(sixMonths.spendSeries.size(), 182);
        QCOMPARE(page->spendCard()->note(), QString("vs previous 6M"));
        SessionsTable *table = page->sessionsTable();
        QCOMPARE(table->rowIds().size(), 8);
        // The sort is touched before the switch, so a table that was reset along with the cards
        // would give itself away.
        table->clickSpend();
        const auto sort = table->sort();
        const QStringList rows = table->rowIds();
        SparkCard *spend = page->spendCard();
        const int recomputes = page->recomputeCount();

        // The header's 1Y segment.
        Segmented *picker = page->header()->rangeSwitch();
        // Index 2 is the third segment, 1Y. Clicking its centre takes the same path as a user,
        // from the header's switch to the page's range.
        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRects().at(2).center().toPoint());
        QCOMPARE(page->range(), TimeRange::y1);
        page->flush();
        QCOMPARE(page->recomputeCount(), recomputes + 1);
        const Shown year = Shown::of(*page);
        // Compares pointers: the card must be the same object with new figures, not a replacement.
        QCOMPARE(page->spendCard(), spend);
        QCOMPARE(year.bars, 12);
        QCOMPARE(year.spendSeries.size(), 365);
        QVERIFY(year.spend != sixMonths.spend);
        QVERIFY(year.tokens != sixMonths.tokens);
        QVERIFY(year.barsTotal != sixMonths.barsTotal);
        QCOMPARE(page->spendCard()->note(), QString("vs previous 1Y"));
        QCOMPARE(page->barsCard()->vsText(), QString("vs previous 12 months"));
        // The recent sessions do not depend on the range: sort and rows stay.
        QCOMPARE(page->sessionsTable(), table);
        QVERIFY(table->sort() == sort);
        QCOMPARE(table->rowIds(), rows);
    }

    void searchAndHoverLeaveTheFiguresAlone()
    {
        DashboardFixture f;
        AppStore &store = *f.store;
        store.applyIndexSnapshot(overviewHistory(store.now(), f.base.env.home(), 3000, 200, 10));
        QWidget window;
        UsagePage *page = showPage(f, window);
        QVERIFY(page);
        const Shown before = Shown::of(*page);
        const int recomputes = page->recomputeCount();
        const int attention = page->attentionCard()->recomputeCount();

        store.setSearch("my-api");
        // Waiting for the two matching rows proves that the search has reached the page. Without
        // that, the unchanged counters below would prove nothing.
        QTRY_COMPARE(page->sessionsTable()->rowIds().size(), 2); // s0 and s7 work in my-api
        MonthlyPlot *plot = page->barsCard()->plot();
        // Steps of 7 px at mid-height sweep the pointer over the full width of the plot, crossing
        // the columns on the way.
        for (int x = 0; x < plot->width(); x += 7)
            moveTo(*plot, QPointF(x, plot->plotRect().center().y()));
        QCoreApplication::processEvents();
        page->flush();
        QCOMPARE(page->recomputeCount(), recomputes);
        QCOMPARE(page->attentionCard()->recomputeCount(), attention);
        QCOMPARE(Shown::of(*page).spend, before.spend);

        // New buckets: one recompute of the cards, the attention card's too.
        store.applyIndexSnapshot(overviewHistory(store.now(), f.base.env.home(), 500, 30, 10, 99));
        // The counter was still at its first value after the search and the sweep, so exactly one
        // more recompute can come only from this snapshot.
        page->flush();
        QCOMPARE(page->recomputeCount(), recomputes + 1);
        QVERIFY(Shown::of(*page).spend != before.spend);
    }

    void emptyHome()
    {
        DashboardFixture f;
        QWidget window;
        UsagePage *page = showPage(f, window);
        QVERIFY(page);
        QCOMPARE(page->spendCard()->value(), QString("$0.00"));
        QCOMPARE(page->tokensCard()->value(), QString("0"));
        QCOMPARE(page->cacheCard()->value(), QString("0.0%"));
        // With no history the series still has its 182 points, all zero, so the sparkline gets a
        // flat line and not an empty list.
        QCOMPARE(page->cacheCard()->sparkline()->series(), QList<double>(182, 0));
        QCOMPARE(page->barsCard()->totalText(), QString("$0.00"));
        QCOMPARE(page->attentionCard()->figures().trailing, QString("0 alerts"));
        QVERIFY(page->sessionsTable()->rowIds().isEmpty());
    }
};

QTEST_MAIN(TestUsagePage)
#include "tst_usagepage.moc"
