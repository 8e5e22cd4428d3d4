// The overview's pieces at narrow widths, in two locales and with large
// values: a tile's figure and status pill stay whole while its captions give
// way, the share bar stays inside its card, and no two axis labels overlap.

#include "dashboard/overview/kpivalue.h"
#include "dashboard/overview/overviewkpis.h"
#include "dashboard/overview/tokengrowthcard.h"
#include "dashboard/overview/tokenmixcard.h"
#include "store/overviewfigures.h"
#include "theme/capsulelabel.h"
#include "theme/deltalabel.h"
#include "theme/elidedlabel.h"
#include "theme/sharebar.h"
#include "theme/titledcard.h"

#include <QLabel>
#include <QLayout>
#include <QtTest>

#include <tuple>

using namespace OverviewFigures;

namespace {

// One fixed zone for dates built here and for the code that reads them, so a day starts at the
// same moment on any machine and a midnight made here is midnight for the chart too.
const QTimeZone zone("Europe/Berlin");

// Lays widget out at size inside a window and processes the resulting events.
void layOut(QWidget &widget, QSize size)
{
    // Size first, then show, then activate: the layout hands out its final geometry at once rather
    // than when a posted request is handled.
    widget.resize(size);
    widget.show();
    if (widget.layout())
        widget.layout()->activate();
    // Handling one event can post another, such as a resize that asks for a new layout, so the
    // queue is run more than once before a test reads any geometry.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Builds the tiles from one of two sets of inputs, with the moment fixed in mid-December so
// nothing hangs on the day the test runs. The large set makes the figures and their targets as
// long as they get; the other sets only a cost and a five-hour percentage and leaves every
// remaining field at its default.
Tiles tilesFor(bool large)
{
    MonthInputs month;
    month.now = Date::fromDateTime(QDateTime(QDate(2026, 12, 17), QTime(12, 0), zone));
    AppSettings settings;
    if (large) {
        month.month.input = 900'000'000'000LL;
        month.month.output = 80'000'000'000LL;
        month.month.cost = 123'456'789.12;
        month.sessionsThisMonth = 1'234'567;
        month.fiveHourPercent = 99.9;
        settings.monthlyBudget = 1e15;
        settings.monthlyTokenTarget = 1e15;
        settings.monthlySessionTarget = 1e12;
        // The lowest whole percentage above zero, so the 99.9 above lies far past the warning
        // mark.
        settings.limitWarningPercent = 1;
    } else {
        month.month.cost = 12.5;
        month.fiveHourPercent = 61;
    }
    return tiles(month, settings, zone);
}

// Returns count consecutive days from 1 January 2026. The value runs 0, 1000, up to 6000 and
// starts over, so every seventh day, the first included, is zero.
QList<DayPoint> days(int count)
{
    QList<DayPoint> series;
    const QDate first(2026, 1, 1);
    // Each point is made from its calendar date and not by adding 24 hours. A long series crosses
    // the change to summer time (182 days end on 1 July), and added hours would drift off midnight
    // there.
    for (int i = 0; i < count; ++i)
        series.append({Date::fromDateTime(QDateTime(first.addDays(i), QTime(0, 0), zone)), 1000 * (i % 7), 0.5});
    return series;
}

} // namespace

// Every test makes its own widgets, and a slot ending in _data supplies the rows for the slot of
// the same name. Locales are passed through the process-wide default, which is why cleanup has to
// put it back.
class NarrowOverviewTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each row, also after a failed one. A failed check returns from the test at once,
    // so a reset at the end of the test body would be skipped and the German locale would reach
    // the rows that follow.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // Band widths: the window at its 1080 px minimum, a middle size and 1920 px.
    void kpiTilesKeepTheirFigure_data()
    {
        QTest::addColumn<int>("band");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("large");
        // Three widths, two locales and two value sets give twelve rows, named like "720 de_DE
        // large".
        for (int band : {720, 1000, 1560})
            for (const char *locale : {"en_US", "de_DE"})
                for (bool large : {false, true})
                    QTest::addRow("%d %s %s", band, locale, large ? "large" : "default") << band << locale << large;
    }
    void kpiTilesKeepTheirFigure()
    {
        QFETCH(int, band);
        QFETCH(QString, locale);
        QFETCH(bool, large);
        // Set before the tiles and the widget exist, so whatever either formats with the default
        // locale is in the row's language.
        QLocale::setDefault(QLocale(locale));
        OverviewKpis kpis;
        kpis.setTiles(tilesFor(large));
        // resize() does not go below a widget's minimum width. Were the minimum above the band,
        // the row would quietly test a wider widget than its name says.
        QVERIFY2(kpis.minimumWidth() <= band, qPrintable(QString::number(kpis.minimumWidth())));
        layOut(kpis, QSize(band, kpis.sizeHint().height()));

        const QList<OverviewKpis::TileView> &views = kpis.tileViews();
        // The first tile is the measure for the rest. One pixel of difference is allowed because a
        // band rarely divides into four whole-pixel widths.
        const int width = views.first().card->width();
        for (const OverviewKpis::TileView &view : views) {
            const QString what = view.card->title() + ": ";
            // One row of four equal tiles inside the band.
            QVERIFY2(std::abs(view.card->width() - width) <= 1, qPrintable(what + QString::number(view.card->width())));
            QVERIFY(kpis.rect().contains(view.card->geometry()));
            QVERIFY2(!view.value->isElided(), qPrintable(what + view.value->shownText()));
            QVERIFY2(!view.right->isElided(), qPrintable(what + view.right->shownText()));
            // The footer's caption wraps between words rather than being cut.
            QVERIFY2(!view.left->isElided(), qPrintable(what + view.left->visibleLines().join(" / ")));
            // The four figures show at one size.
            QCOMPARE(view.value->shownScale(), views.first().value->shownScale());
            QVERIFY2(!view.card->trailingCapsule()->isElided(),
                     qPrintable(what + view.card->trailingCapsule()->shownText()));
            // The pill lies inside its tile.
            const QRect pill(view.right->mapTo(view.card, QPoint()), view.right->size());
            // The pill was mapped into the card's coordinates first, since a widget's own geometry
            // is relative to its direct parent, which need not be the card.
            QVERIFY2(view.card->rect().contains(pill), qPrintable(what + "pill outside"));
        }
    }

    // The caption gives way before the figure: first the qualifier is cut,
    // then the figure shrinks, never below its floor while it fits there.
    void captionIsCutBeforeTheFigure()
    {
        KPIValue value(false);
        value.setTexts(QStringLiteral("$123,456,789.12"), QStringLiteral("of $1,000,000,000,000,000.00"));
        // Text widths are fractional. Rounding down could leave the figure a fraction of a pixel
        // short and cut it for no real reason.
        const int full = int(std::ceil(value.figure()->fullWidth()));
        // Room for the figure at full size and 40 px more, far too little for the long qualifier,
        // so the qualifier is the one that has to yield.
        layOut(value, QSize(full + 40, value.sizeHint().height()));
        QVERIFY(!value.figure()->isElided());
        QCOMPARE(value.figure()->shownScale(), 1.0);
        // Cut or gone altogether are both accepted here; what counts is that the figure kept its
        // full scale.
        QVERIFY(value.qualifier()->isElided() || value.qualifier()->isHidden());

        // The narrowest width at which the figure still fits whole. The same widget is only
        // resized, its texts are not set again, so the shrinking has to follow from the width
        // alone.
        layOut(value, QSize(int(std::ceil(value.figure()->floorWidth())) + 1, value.sizeHint().height()));
        QVERIFY(!value.figure()->isElided());
        QVERIFY(value.figure()->shownScale() < 1);
    }

    // The qualifier keeps its words or goes whole, never a bare figure
    // beside the figure: as the width shrinks the figure first shrinks to
    // keep the qualifier whole, then the qualifier goes and the figure takes
    // the line again; the figure is never cut down to its floor width.
    void qualifierShowsWholeOrNotAtAll_data()
    {
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("qualifier");
        QTest::newRow("spend") << "$48.20" << "of $200.00";
        QTest::newRow("tokens") << "132.9M" << "of 500.0M";
        QTest::newRow("five-hour limit") << "20.2%" << "warning at 80%";
        // The texts are handed over ready-made, so this row needs no German locale.
        QTest::newRow("sessions, German") << "1.234" << "von 120";
    }
    void qualifierShowsWholeOrNotAtAll()
    {
        QFETCH(QString, figure);
        QFETCH(QString, qualifier);
        KPIValue value(false);
        value.setTexts(figure, qualifier);
        const int full = int(std::ceil(value.figure()->fullWidth()));
        const int floor = int(std::ceil(value.figure()->floorWidth()));
        // The qualifier's successive states, with repeats left out: one entry for each change met
        // on the way down.
        QStringList seen;
        bool shrankForIt = false;
        // Goes down pixel by pixel so that no width with a half-shown qualifier is stepped over.
        // With a full width of 90 and a floor of 60 this lays the value out at 250, 249 and so on
        // to 60.
        for (int width = full + 160; width >= floor; --width) {
            layOut(value, QSize(width, value.sizeHint().height()));
            // Wrapped lines are joined by a space, so "of" above "$200.00" still counts as the
            // whole "of $200.00". A hidden qualifier reads as an empty string.
            const QString shown = value.qualifier()->isVisible() ? value.qualifier()->visibleLines().join(' ') : QString();
            QVERIFY2(shown.isEmpty() || shown == qualifier, qPrintable(QStringLiteral("at %1: %2").arg(width).arg(shown)));
            QVERIFY(!value.figure()->isElided());
            // Assistive technology gets the whole text at every width, also when the qualifier is
            // not drawn.
            QCOMPARE(value.qualifier()->accessibleName(), qualifier);
            if (!shown.isEmpty()) {
                // Counts only while the qualifier shows. Once it is gone a narrow figure shrinks
                // anyway, which would prove nothing about making room.
                shrankForIt = shrankForIt || value.figure()->shownScale() < 1;
                // Beside the figure as drawn, not over it.
                QVERIFY(value.qualifier()->geometry().left()
                        >= QFontMetricsF(value.figure()->shownFont()).horizontalAdvance(figure));
            }
            if (seen.isEmpty() || seen.last() != shown)
                seen << shown;
        }
        // Exactly one change, from whole to gone. A qualifier that came back at some narrower
        // width would add a third entry and fail here.
        QCOMPARE(seen, QStringList({qualifier, ""}));
        QVERIFY(shrankForIt);
    }

    void tokenMixBarStaysInside_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<double>>("values");
        // One part that dwarfs the others, equal parts, and zeros at the start, middle and end. By
        // plain proportion a 1 beside 1e9 would get less than a millionth of a pixel, yet each
        // column returned must have a width above zero. How many columns come back for zero parts
        // is left open.
        const QList<QList<double>> mixes{{1e9, 1, 1, 1}, {5, 5, 5, 5}, {0, 3e6, 0, 1}, {1e12, 2e9, 3, 0}};
        for (int width : {60, 140, 260, 380})
            for (qsizetype i = 0; i < mixes.size(); ++i)
                QTest::addRow("%d px, mix %lld", width, qlonglong(i)) << width << mixes[i];
    }
    void tokenMixBarStaysInside()
    {
        QFETCH(int, width);
        QFETCH(QList<double>, values);
        QList<ShareBar::Part> parts;
        for (double value : values)
            parts.append({QStringLiteral("part"), value, Qt::red});
        const QList<ShareBar::Column> columns = ShareBar::layoutColumns(parts, width, 38);
        QVERIFY(!columns.isEmpty());
        // Starts below zero so that the first column may begin at 0. After that a column may touch
        // the one before it but not enter it.
        qreal previous = -1;
        for (const ShareBar::Column &column : columns) {
            QVERIFY2(column.rect.left() >= previous, "columns overlap");
            // The small allowance is for rounding in summed fractions, not for a column that
            // sticks out.
            QVERIFY2(column.rect.right() <= width + 0.01, qPrintable(QString::number(column.rect.right())));
            QVERIFY(column.rect.width() > 0);
            previous = column.rect.right();
        }
    }

    void tokenMixCardHoldsItsBar()
    {
        TokenMixCard card;
        Totals totals;
        // The same lopsided mix, now through the real card, where its margins decide the bar's
        // width.
        totals.output = 4'000'000'000'000LL;
        totals.input = 1;
        totals.cacheWrite = 2;
        totals.cacheRead = 3;
        card.setFigures(totals, {}, TimeRange::w4);
        layOut(card, QSize(420, card.sizeHint().height()));
        auto *bar = card.findChild<ShareBar *>();
        QVERIFY(bar);
        const QRect inCard(bar->mapTo(&card, QPoint()), bar->size());
        QVERIFY(card.rect().contains(inCard));
        // Laid out again from the bar's own parts and the width it was given in the card, so the
        // check is against the real bar and not the card's 420 px.
        for (const ShareBar::Column &column : ShareBar::layoutColumns(bar->parts(), bar->width(), 38))
            QVERIFY2(column.rect.right() <= bar->width() + 0.01, qPrintable(QString::number(column.rect.right())));
    }

    void axisLabelsNeverOverlap_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("months");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("locale");
        const struct
        {
            const char *name;
            int points;
            bool months;
        } ranges[] = {{"7D", 7, false}, {"4W", 28, false}, {"1Y", 53, true}, {"6M", 182, false}};
        for (const auto &range : ranges)
            for (int width : {240, 460, 700, 1100})
                for (const char *locale : {"en_US", "de_DE"})
                    QTest::addRow("%s %d px %s", range.name, width, locale)
                        << range.points << range.months << width << QString(locale);
    }
    void axisLabelsNeverOverlap()
    {
        QFETCH(int, points);
        QFETCH(bool, months);
        QFETCH(int, width);
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        GrowthChart chart;
        // The chart is never shown here: the label positions are read from it directly, without a
        // paint.
        chart.resize(width, chart.height());
        chart.setSeries(days(points), false, months, zone);
        const QList<AxisLabels::Span> spans = chart.xLabelSpans();
        // The spans are indexed by point, and this list names the points whose labels are shown,
        // hence the double lookup below. Only neighbours are compared, which is enough as long as
        // the indices ascend.
        const QList<qsizetype> shown = chart.shownXIndices();
        QVERIFY(!shown.isEmpty());
        // The newest point keeps its label however many others are dropped.
        QCOMPARE(shown.last(), points - 1);
        for (qsizetype i = 1; i < shown.size(); ++i) {
            const AxisLabels::Span &before = spans[shown[i - 1]], &after = spans[shown[i]];
            QVERIFY2(before.right <= after.left,
                     qPrintable(QStringLiteral("%1 and %2 overlap").arg(shown[i - 1]).arg(shown[i])));
        }
        for (qsizetype i : shown)
            QVERIFY(spans[i].left >= 0 && spans[i].right <= width + 0.5);
    }

    // The metric row at the page's width with the window at its minimum, and
    // wider: its figures and changes show whole, whether they arrive before
    // the row is laid out or after (a refresh at the same width).
    void metricFiguresStayWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("figuresFirst");
        QTest::addColumn<bool>("small");
        // Eight rows with large figures, then two with small ones at the narrow width only.
        for (int width : {726, 1000})
            for (const char *locale : {"en_US", "de_DE"})
                for (bool first : {true, false})
                    QTest::addRow("%d %s %s", width, locale, first ? "figures first" : "figures later")
                        << width << QString(locale) << first << false;
        // Small figures leave their columns narrow: the captions still wrap between words.
        for (const char *locale : {"en_US", "de_DE"})
            QTest::addRow("726 %s small figures", locale) << 726 << QString(locale) << true << true;
    }
    void metricFiguresStayWhole()
    {
        QFETCH(int, width);
        QFETCH(QString, locale);
        QFETCH(bool, figuresFirst);
        QFETCH(bool, small);
        QLocale::setDefault(QLocale(locale));
        // Made after the default was set, so it takes the row's locale: 228.8 becomes "228.8M" in
        // English and "228,8M" in German.
        const QLocale here;
        const Metrics large{{here.toString(228.8, 'f', 1) + "M", -20, "In last 4 weeks"},
                            {"96%", -0.3, "Reads beat fresh input"},
                            {"22", -4.3, "0 working now"},
                            {here.toCurrencyString(25.48, "$"), 14, "per session"},
                            {here.toCurrencyString(631.04, "$"), std::nullopt, "0.10x output : input"}};
        const Metrics few{{"765k", 100, "In last 4 weeks"},
                          {"90%", 90, "Reads beat fresh input"},
                          {"5", 100, "0 working now"},
                          {here.toCurrencyString(0.13, "$"), 100, "per session"},
                          {here.toCurrencyString(0.74, "$"), std::nullopt, "0.19x output : input"}};
        const Metrics &metrics = small ? few : large;
        OverviewMetricRow row;
        if (figuresFirst)
            row.setMetrics(metrics);
        layOut(row, QSize(width, row.sizeHint().height()));
        // The row was already laid out empty at this width. No resize follows the new figures, so
        // the columns can grow only through the layout events their texts cause.
        if (!figuresFirst) {
            row.setMetrics(metrics);
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
        }
        // Compared with the width asked for and not with row.width(), which could have grown to
        // fit the contents.
        QVERIFY2(row.minimumSizeHint().width() <= width, qPrintable(QString::number(row.minimumSizeHint().width())));
        for (const OverviewMetricRow::Column &column : row.columns()) {
            // A label narrower than its size hint would clip its text.
            QVERIFY2(column.value->width() >= column.value->sizeHint().width(),
                     qPrintable(column.value->text() + QStringLiteral(" %1 of %2 px").arg(column.value->width())
                                                           .arg(column.value->sizeHint().width())));
            // A column can be without a delta, so the pointer is tested first.
            if (column.delta)
                QVERIFY(column.delta->width() >= column.delta->sizeHint().width());
            const QRect inRow(column.value->mapTo(&row, QPoint()), column.value->size());
            QVERIFY(row.rect().contains(inRow));
            // A caption wraps between its words only.
            for (const QString &line : column.label->visibleLines())
                QVERIFY2(column.label->text().split(' ').contains(line.trimmed()) || line.contains(' '),
                         qPrintable(column.label->visibleLines().join(" | ")));
        }
        // The row's two ends keep the card's padding, also where the room
        // between the columns narrows.
        constexpr int kCardPadding = 18;
        const OverviewMetricRow::Column &first = row.columns().constFirst();
        const OverviewMetricRow::Column &last = row.columns().constLast();
        QVERIFY(first.value->mapTo(&row, QPoint()).x() >= kCardPadding);
        QVERIFY(first.sub->mapTo(&row, QPoint()).x() >= kCardPadding);
        // The point at x = width() is the caption's right edge. In a row 726 px wide it may lie at
        // 708 at most.
        QVERIFY2(last.sub->mapTo(&row, QPoint(last.sub->width(), 0)).x() <= row.width() - kCardPadding,
                 qPrintable(QString::number(row.width() - last.sub->mapTo(&row, QPoint(last.sub->width(), 0)).x())));
    }

    // What the figure and the chart work out once for their texts and width
    // follows a new width and new texts: each shows as one made afresh.
    void fittedFiguresAndLabelsFollowWidthAndTexts()
    {
        // Gathers what decides how a figure looks, so two labels can be compared in one step.
        const auto fitOf = [](const FigureLabel &label) {
            return std::tuple{label.shownScale(), label.shownFont(), label.shownText(), label.isElided()};
        };
        KPIValue kept(false);
        kept.setTexts("$1,234,567.89", "of $200.00");
        // A first layout at another width, so there is an earlier fit that could wrongly survive
        // the changes below.
        layOut(kept, QSize(320, kept.sizeHint().height()));
        // The steps change one thing at a time first: only the width (320 to 120), then only the
        // text, then both with a longer text, and at last a short text with ample room, where the
        // figure has to grow back.
        for (const auto &[width, text] : {std::pair{120, QString("$1,234,567.89")}, std::pair{120, QString("$9.99")},
                                          std::pair{90, QString("$123,456,789.12")}, std::pair{400, QString("$1.00")}}) {
            kept.setTexts(text, "of $200.00");
            layOut(kept, QSize(width, kept.sizeHint().height()));
            KPIValue fresh(false);
            fresh.setTexts(text, "of $200.00");
            layOut(fresh, QSize(width, fresh.sizeHint().height()));
            // The fit depends on the width the figure was given, so that is compared first; a
            // difference there would explain any other.
            QCOMPARE(kept.figure()->width(), fresh.figure()->width());
            QVERIFY2(fitOf(*kept.figure()) == fitOf(*fresh.figure()), qPrintable(text + " at " + QString::number(width)));
        }

        GrowthChart chart;
        chart.setSeries(days(28), false, false, zone);
        layOut(chart, QSize(700, chart.height()));
        // As with the figure: first only the width changes, then only the number of points, then
        // both together with the switch to months, which 53 points turn on.
        for (const auto &[width, points] : {std::pair{240, 28}, std::pair{240, 7}, std::pair{1100, 53}}) {
            chart.setSeries(days(points), false, points > 28, zone);
            layOut(chart, QSize(width, chart.height()));
            GrowthChart fresh;
            fresh.setSeries(days(points), false, points > 28, zone);
            layOut(fresh, QSize(width, fresh.height()));
            // Flattens the spans into plain numbers, left and right in turn, which QCOMPARE can
            // compare and print.
            const auto lefts = [](const GrowthChart &c) {
                QList<double> out;
                for (const AxisLabels::Span &span : c.xLabelSpans())
                    out << span.left << span.right;
                return out;
            };
            QCOMPARE(lefts(chart), lefts(fresh));
            QCOMPARE(chart.shownXIndices(), fresh.shownXIndices());
        }
    }
};

// Supplies the QApplication that widgets need before they can be made.
QTEST_MAIN(NarrowOverviewTest)
#include "tst_narrowoverview.moc"
