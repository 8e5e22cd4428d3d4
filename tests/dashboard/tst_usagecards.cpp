/*
 * Checks the usage cards by driving real widgets and comparing their geometry, pixels, texts and
 * navigation with fixed figures. The helpers at the top build input (months of costs, session
 * summaries), send synthetic pointer events and render a widget onto a transparent image so that
 * single pixels can be judged. Bars, sparklines and the monthly plot are tested on their own,
 * without a store. The attention card is tested against a store from a fresh fixture: the test
 * changes the store, calls flush() and then reads the card's figures, rows and button. Where
 * flush() is left out, the test relies on the card still showing its old state.
 */
#include "dashboard/usage/attentioncard.h"
#include "dashboard/usage/isobar.h"
#include "dashboard/usage/monthlybarscard.h"
#include "dashboard/usage/sparkcard.h"
#include "core/indexsnapshot.h"
#include "dashboardfixture.h"
#include "theme/deltalabel.h"
#include "theme/ds.h"

#include <QPainter>
#include <QtTest>

#include <cmath>

using namespace UsagePageFigures;

namespace {

const QLocale enUS(QLocale::English, QLocale::UnitedStates);

// Compares channel by channel and ignores alpha, so a transparent pixel can match a dark colour.
// Callers that care about coverage check alpha themselves, as countNear does.
bool near(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The midpoint of two colours, which is what a linear gradient shows half way. Integer division
// drops halves: #FFC79E and #F2651C give (248, 150, 93), so compare the result with a small
// tolerance.
QColor mix(const QColor &a, const QColor &b)
{
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

// The widget painted on its own, without any window background.
QImage rendered(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground keeps untouched pixels at alpha 0, which lets a
    // test tell painted from unpainted.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// A default area is a null QRect and means the whole image; another area is clipped to the image
// so that pixelColor is not asked for a point outside it. Only fully opaque pixels count, which
// leaves out the blended edges of text and shapes.
int countNear(const QImage &image, const QColor &colour, int tolerance, const QRect &area = {})
{
    const QRect box = area.isNull() ? image.rect() : area.intersected(image.rect());
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            count += image.pixelColor(x, y).alpha() == 255 && near(image.pixelColor(x, y), colour, tolerance);
    return count;
}

// The bounding box of the pixels that are not transparent.
QRect boxOfPainted(const QImage &image)
{
    // A default QRect is empty, and uniting with an empty rectangle gives the other one, so the
    // first painted pixel starts the box. An image with nothing painted returns an empty box.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 0)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

// One point per month from January 2025, in list order: costs[2] lands on 1 March. The points are
// UTC midnights and bars() gets the same zone, so no point slips into the neighbouring month.
Bars monthsOf(const QList<double> &costs)
{
    QList<DayPoint> points;
    for (qsizetype i = 0; i < costs.size(); ++i) {
        const Date month = Date::fromDateTime(QDateTime(QDate(2025, 1, 1).addMonths(int(i)), QTime(), QTimeZone::utc()));
        points.append(DayPoint{month, 0, costs[i]});
    }
    return bars(points, PeriodTotals{}, QTimeZone::utc(), enUS);
}

// sendEvent delivers synchronously, so the widget has handled the move when this returns, and the
// real pointer plays no part. The position is in the widget's own coordinates.
void moveTo(QWidget &widget, QPointF at)
{
    QMouseEvent event(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

void leave(QWidget &widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(&widget, &event);
}

// A session that started ten minutes before its last update. The id also goes into the folder and
// the file path, so two summaries with different ids share neither.
FileSummary summary(const QString &id, const QString &kind, Date updated, double cost = 0)
{
    FileSummary s;
    s.sessionId = id;
    s.cwd = "/src/" + id;
    s.lastEventKind = kind;
    s.startedAt = updated.addSeconds(-600);
    s.updatedAt = updated;
    s.cost = cost;
    s.path = "/tmp/" + id + ".jsonl";
    return s;
}

// Titles in the order of rows(), so comparing the list checks the order and number of rows as well
// as their text.
QStringList rowTitles(const AttentionCard &card)
{
    QStringList titles;
    for (AttentionRowView *row : card.rows())
        titles.append(row->row().title);
    return titles;
}

} // namespace

using Polygon = QList<QPointF>;

// Functions ending in _data supply the rows for the test of the same name. Tests that need a store
// build their own fixture, so their order does not matter to each other.
class TestUsageCards : public QObject
{
    Q_OBJECT

private slots:
    // Pins the default locale before the first test, so that expected texts such as "$127.00" do
    // not depend on the machine's settings.
    void initTestCase() { QLocale::setDefault(enUS); }

    // The corners follow from d and t: the near edge starts at 2t and the outer feet end at H - t.
    // For 100 × 100 that is 24.2 and 87.9. For the 6 pt stub the outer feet land at 6 - 11 = -5,
    // above the bar's own top.
    void isoBarFaces_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<Polygon>("left");
        QTest::addColumn<Polygon>("right");
        QTest::addColumn<Polygon>("top");
        // d = min(22, W / 2), t = 0.55 d.
        QTest::newRow("40 × 100: d = 20, t = 11")
            << QSizeF(40, 100) << Polygon{{0, 11}, {20, 22}, {20, 100}, {0, 89}}
            << Polygon{{20, 22}, {40, 11}, {40, 89}, {20, 100}} << Polygon{{0, 11}, {20, 0}, {40, 11}, {20, 22}};
        QTest::newRow("100 × 100: d = 22, t = 12.1")
            << QSizeF(100, 100) << Polygon{{0, 12.1}, {50, 24.2}, {50, 100}, {0, 87.9}}
            << Polygon{{50, 24.2}, {100, 12.1}, {100, 87.9}, {50, 100}}
            << Polygon{{0, 12.1}, {50, 0}, {100, 12.1}, {50, 24.2}};
        // The 6 pt stub uses the same formulas: nothing is clamped.
        QTest::newRow("6 pt stub") << QSizeF(40, 6) << Polygon{{0, 11}, {20, 22}, {20, 6}, {0, -5}}
                                   << Polygon{{20, 22}, {40, 11}, {40, -5}, {20, 6}}
                                   << Polygon{{0, 11}, {20, 0}, {40, 11}, {20, 22}};
    }
    void isoBarFaces()
    {
        QFETCH(QSizeF, size);
        QFETCH(Polygon, left);
        QFETCH(Polygon, right);
        QFETCH(Polygon, top);
        const IsoBar::Faces faces = IsoBar::faces(size);
        // Corners are compared by index, so the same shape listed from another starting corner
        // fails. The tolerance is there because 0.55 × 22 need not equal 12.1 exactly in floating
        // point.
        const auto same = [](const QPolygonF &actual, const Polygon &expected) {
            if (actual.size() != expected.size())
                return false;
            for (qsizetype i = 0; i < actual.size(); ++i) {
                if (std::abs(actual[i].x() - expected[i].x()) > 1e-9 || std::abs(actual[i].y() - expected[i].y()) > 1e-9)
                    return false;
            }
            return true;
        };
        QVERIFY(same(faces.left, left));
        QVERIFY(same(faces.right, right));
        QVERIFY(same(faces.top, top));
    }

    // The side columns hold the mean of a gradient's two end colours, because the test samples
    // those faces at half height. The top face is a single flat colour.
    void isoBarColours_data()
    {
        QTest::addColumn<bool>("highlight");
        QTest::addColumn<QColor>("top");
        QTest::addColumn<QColor>("leftMiddle");
        QTest::addColumn<QColor>("rightMiddle");
        QTest::newRow("highlighted") << true << QColor("#FF9A5C") << mix(QColor("#FFC79E"), QColor("#F2651C"))
                                     << mix(QColor("#FDB48A"), QColor("#D9480F"));
        QTest::newRow("plain") << false << QColor("#E6DDD3") << mix(QColor("#F1EBE4"), QColor("#F8F4EF"))
                               << mix(QColor("#EAE2D9"), QColor("#F3EDE6"));
    }
    void isoBarColours()
    {
        QFETCH(bool, highlight);
        QFETCH(QColor, top);
        QFETCH(QColor, leftMiddle);
        QFETCH(QColor, rightMiddle);
        // With a width of 100, t is 12.1 and the top face spans 0 to 24.2 at the centre, so (50,
        // 12) lies in its middle. At x = 2 that face only begins near y = 11.6, which leaves (2,
        // 1) outside.
        QImage image(100, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        IsoBar::paint(painter, QRectF(0, 0, 100, 200), highlight);
        painter.end();
        QCOMPARE(image.pixelColor(50, 12).rgb(), top.rgb());
        // The side gradients run over the whole bar: half way down is half way.
        QVERIFY2(near(image.pixelColor(10, 100), leftMiddle, 3), qPrintable(image.pixelColor(10, 100).name()));
        QVERIFY2(near(image.pixelColor(90, 100), rightMiddle, 3), qPrintable(image.pixelColor(90, 100).name()));
        // Outside the faces nothing is painted.
        QCOMPARE(image.pixelColor(2, 1).alpha(), 0);

        // A 6 pt stub's faces reach 24 below its top: nothing shows under its
        // foot, where the month labels are, and the stub itself is painted.
        QImage stub(60, 100, QImage::Format_ARGB32_Premultiplied);
        stub.fill(Qt::transparent);
        QPainter stubPainter(&stub);
        IsoBar::paint(stubPainter, QRectF(10, 50, 40, 6), highlight);
        stubPainter.end();
        const QRect painted = boxOfPainted(stub);
        // QRect::bottom() is inclusive: a bar from y = 50 with height 6 ends on row 55. The box
        // checked next allows one pixel of antialiasing at the left, right and top, but none at
        // the foot.
        QCOMPARE(painted.bottom(), 55);
        QVERIFY(QRect(9, 49, 42, 7).contains(painted));
        QVERIFY(painted.height() >= 6 && painted.width() >= 40);
    }

    // A series of zeros has no maximum to scale by and belongs on the bottom row. A single 3 is
    // its own maximum and belongs on the top row, 0.
    void flatSparklinesDrawFlat_data()
    {
        QTest::addColumn<QList<double>>("series");
        QTest::addColumn<int>("lineY"); // the row the line runs along
        QTest::newRow("all zeros") << QList<double>(40, 0) << Sparkline::kHeight - 1;
        QTest::newRow("a single point") << QList<double>{3} << 0;
        QTest::newRow("a single zero") << QList<double>{0} << Sparkline::kHeight - 1;
    }
    void flatSparklinesDrawFlat()
    {
        QFETCH(QList<double>, series);
        QFETCH(int, lineY);
        Sparkline line(DS::red());
        line.setSeries(series);
        // Sampling near both ends and in the middle shows that even one point is drawn as a
        // full-width line and not as a dot. The tolerance of 40 leaves room for antialiasing.
        const QImage image = rendered(line);
        // The line runs across the whole width in the series' colour.
        for (int x : {1, Sparkline::kWidth / 2, Sparkline::kWidth - 2})
            QVERIFY2(near(image.pixelColor(x, lineY), DS::red(), 40), qPrintable(QString::number(x)));
    }

    void sparkCardShowsItsFigure()
    {
        // The last constructor argument decides how a rise is coloured. Both cards get the same
        // change of 150: true makes it red here, false makes it green for the spend card below.
        SparkCard card("Tokens", "number", "%", DS::red(), true);
        card.resize(300, 160);
        card.setFigure("2.5M", 150, "vs previous", {1, 2, 3});
        QCOMPARE(card.value(), QString("2.5M"));
        QCOMPARE(card.note(), QString("vs previous"));
        QCOMPARE(card.sparkline()->series(), (QList<double>{1, 2, 3}));
        QCOMPARE(card.sparkline()->size(), QSize(Sparkline::kWidth, Sparkline::kHeight));
        // A rise in tokens is the bad direction: red, never green.
        DeltaLabel &delta = *card.deltaLabel();
        // The card is never shown, so the label gets its size by hand instead of from a layout
        // pass.
        delta.resize(delta.sizeHint());
        QImage image = rendered(delta);
        QVERIFY(countNear(image, DS::red(), 30) > 0);
        QCOMPARE(countNear(image, DS::green(), 30), 0);

        SparkCard spend("Total spend", "creditcard", "%", DS::brand(), false);
        spend.setFigure("$10.00", 150, "vs previous 6M", {});
        spend.deltaLabel()->resize(spend.deltaLabel()->sizeHint());
        image = rendered(*spend.deltaLabel());
        QVERIFY(countNear(image, DS::green(), 30) > 0);
        QCOMPARE(countNear(image, DS::red(), 30), 0);
    }

    void plotColumnsAndHover()
    {
        MonthlyPlot plot;
        plot.resize(652, plot.sizeHint().height());
        // The largest cost, 95, is measured against an axis that ends at 100, so its bar is 218.5
        // of the 230 high. The zero in the second month exercises the stub.
        plot.setBars(monthsOf({10, 0, 30, 95, 20, 40}));
        const QRectF area = plot.plotRect();
        const double s = plot.slotWidth();
        QCOMPARE(s, area.width() / 6);
        QCOMPARE(plot.plotHeight(), 230.0);
        QCOMPARE(plot.activeIndex(), std::optional<int>(5));

        // The current month without a pointer; an empty month is a 6 pt stub on the baseline.
        QCOMPARE(plot.barRect(1).height(), 6.0);
        // The baseline lies 230 below the top of the plot area, not at its bottom edge: the rest
        // of the area holds the month labels.
        QCOMPARE(plot.barRect(1).bottom(), area.top() + 230);
        QCOMPARE(plot.barRect(3).height(), 95 / 100.0 * 230);
        // The cap of 90 is not reached at this width: a slot is at most 652 / 6, about 108.7, and
        // 0.7 of that is about 76.
        QCOMPARE(plot.barRect(0).width(), std::min(0.7 * s, 90.0));

        // The whole column is the hit area: above the bar and on the label too.
        const auto centre = [&](int i) { return area.left() + s * (i + 0.5); };
        QCOMPARE(plot.columnAt({centre(1), area.top() + 1}), std::optional<int>(1));
        QCOMPARE(plot.columnAt({centre(1), area.bottom() - 1}), std::optional<int>(1));
        // Just left of the area or just above it there is no column, so the answer is empty and
        // not the nearest index.
        QCOMPARE(plot.columnAt({area.left() - 4, area.center().y()}), std::optional<int>());
        QCOMPARE(plot.columnAt({centre(2), area.top() - 2}), std::optional<int>());

        moveTo(plot, {centre(2), area.center().y()});
        QCOMPARE(plot.activeIndex(), std::optional<int>(2));
        // Straight on to the neighbour: it is active, whatever the event order.
        moveTo(plot, {centre(3), area.center().y()});
        QCOMPARE(plot.activeIndex(), std::optional<int>(3));
        // The pointer is still inside the widget but has left the plot area, so no Leave event
        // comes. The move itself has to clear the hover and bring back the last month.
        moveTo(plot, {area.left() - 10, area.center().y()});
        QCOMPARE(plot.activeIndex(), std::optional<int>(5));
        moveTo(plot, {centre(0), area.center().y()});
        leave(plot);
        QCOMPARE(plot.hover(), std::optional<int>());
        QCOMPARE(plot.activeIndex(), std::optional<int>(5));

        // Fewer points after a range change: a hover beyond them is dropped.
        plot.setHover(4);
        // Index 4 does not exist among three bars, so the active column falls back to the last
        // one, 2.
        plot.setBars(monthsOf({1, 2, 3}));
        QCOMPARE(plot.activeIndex(), std::optional<int>(2));
    }

    void tooltipStaysWholeOverNarrowColumns()
    {
        MonthlyPlot plot;
        plot.resize(360, plot.sizeHint().height());
        // Twelve columns in a width of 360 leave at most 30 for each slot. The tall bars stand at
        // both ends, where a centred tooltip would run over the edge, and column 5 is a stub.
        plot.setBars(monthsOf({1234.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1300}));
        const QRectF bounds(plot.rect());
        for (int column : {0, 5, 11}) {
            plot.setHover(column);
            const QRectF tip = plot.tooltipRect();
            QVERIFY2(bounds.contains(tip), qPrintable(QString::number(column)));
            // Wider than its column: it is not wrapped or cut to the slot.
            QVERIFY(tip.width() > plot.slotWidth());
            const QImage image = rendered(plot);
            // Both samples lie 3 inside the tooltip's sides at mid-height and must be exactly the
            // background colour, so the tooltip has to be opaque there and free of text.
            QCOMPARE(image.pixelColor(tip.left() + 3, tip.center().y()).rgb(), DS::ink().rgb());
            QCOMPARE(image.pixelColor(tip.right() - 3, tip.center().y()).rgb(), DS::ink().rgb());
        }
        // Over a low bar the tooltip sits 50 above the bar's top edge.
        plot.setHover(5);
        QCOMPARE(plot.tooltipRect().top(), plot.barRect(5).top() - 50);
    }

    void barsCardTexts()
    {
        MonthlyBarsCard card;
        // monthsOf passes empty period totals, so the change is set by hand. The three points are
        // first days of months, yet the range text has to run to the last day of March. The total
        // is 10 + 20 + 97 = 127.
        Bars b = monthsOf({10, 20, 97});
        b.delta = -12.5;
        card.setBars(b);
        QCOMPARE(card.trailingText(), QString("Jan 01, 2025 - Mar 31, 2025"));
        QCOMPARE(card.totalText(), QString("$127.00"));
        QCOMPARE(card.vsText(), QString("vs previous 3 months"));
        QCOMPARE(card.plot()->activeIndex(), std::optional<int>(2));
    }

    void attentionCardFollowsTheStore()
    {
        DashboardFixture f;
        AppStore &store = *f.store;
        IndexSnapshot snapshot;
        snapshot.summaries = {summary("api", "working", f.base.now().addSeconds(-30), 1.25),
                              summary("web", "complete", f.base.now().addSeconds(-60), 4.5)};
        // The snapshot goes in before the card exists, so the first checks cover what the card
        // reads at construction, without a flush.
        store.applyIndexSnapshot(snapshot);
        AttentionCard card(store);
        card.resize(420, 420);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));

        // Nothing pending: all clear, and the button leads to the board.
        QCOMPARE(card.figures().trailing, QString("0 alerts"));
        QCOMPARE(rowTitles(card), QStringList{"All clear"});
        QCOMPARE(card.rows().first()->tagColor(), DS::green());
        QCOMPARE(card.button()->text(), QString("Open session board"));
        // Starts from another page so that the click's change to the board can be seen.
        store.setDashPage(DashPage::overview);
        QTest::mouseClick(card.button(), Qt::LeftButton);
        QCOMPARE(store.dashPage(), DashPage::board);

        // One prompt for "web": one alert, and "web" (now needing the user) waits.
        f.prompt("web", "rm -rf build");
        // flush() carries out the pending recompute at once; without it the card may still show
        // the state before the prompt.
        card.flush();
        QCOMPARE(card.figures().trailing, QString("1 alert"));
        // Two rows but one alert: the first row is the prompt, the second the waiting session,
        // which the trailing count leaves out.
        QCOMPARE(rowTitles(card), (QStringList{"web", "web"}));
        QCOMPARE(card.rows().first()->tagColor(), DS::orange());
        QCOMPARE(card.button()->text(), QString("Review permissions"));
        // Kept to compare addresses after the next recompute: the row's widget must be reused, not
        // replaced by an equal one.
        AttentionRowView *promptRow = card.rows().first();

        // Four more: three prompt rows, "5 alerts", no waiting row; the first row is kept.
        for (int i = 0; i < 4; ++i)
            f.prompt("web", QString("make %1").arg(i));
        card.flush();
        QCOMPARE(card.figures().trailing, QString("5 alerts"));
        QCOMPARE(card.rows().size(), 3);
        QCOMPARE(card.rows().first(), promptRow);

        // The target is read at the click: prompts answered since the last
        // recompute send the user to the board, not the sessions page.
        for (const PermissionRequest &request : QList<PermissionRequest>(store.permissions()))
            store.decide(request, PermissionDecision::deny);
        // No flush has run since the decisions, so the button still carries its old text while the
        // click already follows the store.
        QCOMPARE(card.button()->text(), QString("Review permissions"));
        QTest::mouseClick(card.button(), Qt::LeftButton);
        QCOMPARE(store.dashPage(), DashPage::board);
        // The reverse case, again without a flush: a new prompt alone is enough to send the click
        // to the sessions page.
        f.prompt("web", "ls");
        store.setDashPage(DashPage::overview);
        QTest::mouseClick(card.button(), Qt::LeftButton);
        QCOMPARE(store.dashPage(), DashPage::sessions);
    }

    void attentionThresholdZero()
    {
        DashboardFixture f;
        AppStore &store = *f.store;
        AttentionCard card(store);
        card.resize(420, 420);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QCOMPARE(card.figures().alerts, 0);
        // The only change is the threshold, so the new alert comes from comparing 0 % used with 0.
        // The comparison has to include equality.
        store.updateSettings([](AppSettings &s) { s.limitWarningPercent = 0; });
        card.flush();
        // No five-hour window is open: 0 % still counts at a threshold of 0.
        QCOMPARE(card.figures().trailing, QString("1 alert"));
        QCOMPARE(rowTitles(card), QStringList{"Claude 5h window"});
        QCOMPARE(card.rows().first()->row().detail, QString::fromUtf8("0% used \u2022 resets soon"));
        QCOMPARE(card.rows().first()->tagColor(), DS::red());
        // Only the beginning is compared, since the budget amount follows it.
        QVERIFY(card.forecastNote().startsWith(QString::fromUtf8("Projected spend this month \u00b7 budget $")));
    }
};

// Creates the application object before the tests run; widgets cannot be constructed without it.
QTEST_MAIN(TestUsageCards)
#include "tst_usagecards.moc"
