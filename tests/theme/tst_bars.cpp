/*
 * Checks TickBar, ShareBar, HatchedBar and the stripe path of Hatch on two levels. Static layout
 * functions get plain numbers, and the rectangles, colours and captions they return are compared
 * directly. Paint functions and widgets are then rendered into images, where single pixels are
 * probed at places worked out from that same layout. Bar widths are picked so that columns and
 * ticks fall on whole pixels, which keeps the probes clear of blended edges. The tests share only
 * constants and a helper, so they don't depend on their order.
 */
#include "theme/ds.h"
#include "theme/environment.h"
#include "theme/hatchedbar.h"
#include "theme/sharebar.h"
#include "theme/tickbar.h"

#include "rendering.h"

#include <QtTest>

using Params = TickBar::Params;
// Lets the data tables carry Params through QTest::addColumn and QFETCH. It has to stay at global
// scope because the macro specialises a Qt template.
Q_DECLARE_METATYPE(Params)

namespace {
// Must differ from white and from the unlit tick colours: describeTicks tells lit from unlit by
// colour alone.
const QColor kLit = QColor(0x2B, 0xA3, 0x6F);

// Letters per tick: L lit and tall, t tall and unlit, s short and unlit.
QString describeTicks(const QList<TickBar::Tick> &ticks, const QColor &lit)
{
    QString out;
    for (const auto &tick : ticks) {
        // White counts as lit too, since a bar on a hero card paints its lit ticks white. A lit
        // but short tick becomes "?", which no expected string contains, so it fails the
        // comparison.
        const bool isLit = tick.color == lit || tick.color == QColor(Qt::white);
        out += isLit ? (tick.tall ? u'L' : u'?') : (tick.tall ? u't' : u's');
    }
    return out;
}
}

// Qt Test runs each private slot as a test and pairs a slot with the one named like it plus _data,
// so the two must be renamed together.
class BarsTest : public QObject
{
    Q_OBJECT
private slots:
    void tickStates_data()
    {
        QTest::addColumn<Params>("params");
        QTest::addColumn<double>("shown");
        QTest::addColumn<QString>("expected");
        const Params p30{0.3, kLit, 10, std::nullopt, std::nullopt};
        // Tick i stands at i / 10. Ticks 0 to 2 lie below 0.3 and are lit; tick 3 stands exactly
        // at 0.3, so it is tall but unlit.
        QTest::newRow("progress 0.3 shown") << p30 << 1.0 << "LLLtssssss";
        // With shown at 0 the progress counts as 0: nothing is lit, and only tick 0, standing at
        // 0, is tall.
        QTest::newRow("progress 0.3 before appearing") << p30 << 0.0 << "tsssssssss";
        // The marker raises ticks without lighting them: 3 to 6 are tall up to 0.6, while the lit
        // ones still end at the progress.
        QTest::newRow("marker beyond progress") << Params{0.3, kLit, 10, std::nullopt, 0.6} << 1.0 << "LLLttttsss";
        QTest::newRow("full") << Params{1.0, kLit, 4, std::nullopt, std::nullopt} << 1.0 << "LLLL";
        QTest::newRow("negative progress") << Params{-0.5, kLit, 4, std::nullopt, std::nullopt} << 1.0 << "tsss";
        QTest::newRow("no ticks") << Params{0.5, kLit, 0, std::nullopt, 0.5} << 1.0 << "";
        QTest::newRow("negative ticks") << Params{0.5, kLit, -3, std::nullopt, std::nullopt} << 1.0 << "";
    }
    void tickStates()
    {
        QFETCH(Params, params);
        QFETCH(double, shown);
        QFETCH(QString, expected);
        QCOMPARE(describeTicks(TickBar::layoutTicks(params, 300, shown, false), kLit), expected);
    }

    void tickGeometry()
    {
        const Params p{0.3, kLit, 10, std::nullopt, std::nullopt};
        // Ten ticks of 10 px and nine gaps of 4 px fill 136 px exactly, so tick 1 starts at 14 and
        // tick 9 ends at 136.
        const auto ticks = TickBar::layoutTicks(p, 136, 1, false);
        QCOMPARE(ticks[0].rect, QRectF(0, 0, 10, 22));
        QCOMPARE(ticks[1].rect.left(), 14.0);
        // Short ticks are 0.62 of the bar height, 13.64 px here, and centred on the same middle
        // line as the tall ones.
        QCOMPARE(ticks[5].rect.height(), 0.62 * 22);
        QCOMPARE(ticks[5].rect.center().y(), 11.0);
        QCOMPARE(ticks[9].rect.right(), 136.0);
        QCOMPARE(ticks[4].color, DS::track());

        // Never narrower than 3 px: many ticks overflow a narrow bar.
        const auto crowded = TickBar::layoutTicks(Params{0.5, kLit, 40, std::nullopt, std::nullopt}, 50, 1, false);
        QCOMPARE(crowded[0].rect.width(), 3.0);
        QVERIFY(crowded.last().rect.right() > 50);
    }

    void gradientTicks()
    {
        const QList<QColor> colors{Qt::red, Qt::green, Qt::blue};
        const Params p{0.1, kLit, 22, colors, 0.5};
        // Nothing has appeared yet (shown is 0), but gradient ticks are all tall and coloured
        // regardless; the marker alone decides their opacity.
        const auto ticks = TickBar::layoutTicks(p, 300, 0, false);
        QCOMPARE(ticks.size(), 22);
        for (int i = 0; i < 22; ++i) {
            // 22 ticks over three colours split into 8, 7 and 7.
            const QColor base = i <= 7 ? colors[0] : i <= 14 ? colors[1] : colors[2];
            const double t = i / 22.0;
            QVERIFY2(ticks[i].tall, qPrintable(QString::number(i)));
            QCOMPARE(ticks[i].color.rgb(), base.rgb());
            // Ticks 0 to 10 lie before the marker and stay opaque. Tick 11 is at exactly 0.5 and
            // already dimmed, to alpha 89.
            QCOMPARE(ticks[i].color.alpha(), t < 0.5 ? 255 : qRound(0.35 * 255));
        }
        // An empty gradient draws nothing.
        QVERIFY(TickBar::layoutTicks(Params{0.5, kLit, 10, QList<QColor>{}, std::nullopt}, 300, 1, false).isEmpty());
    }

    void markerAndHeroColours()
    {
        const Params p{0.5, kLit, 10, std::nullopt, 0.25};
        const QImage image = Rendering::paint(136, 30, [&](QPainter &painter) {
            // The bar is inset by 4 px above and below, leaving room in the image for the marker's
            // overhang. Row 1 therefore shows the marker without ticks behind it.
            TickBar::paint(painter, QRectF(0, 4, 136, 22), p, 1, false);
        });
        // Marker: 4 px wide, centred at 0.25 × width, overhanging by 4 px.
        QCOMPARE_COLOR(image.pixelColor(34, 1), DS::ink());
        QCOMPARE(qAlpha(image.pixel(34, 15)), 255);
        QCOMPARE(qAlpha(image.pixel(31, 1)), 0);
        QCOMPARE(*TickBar::markerRect(p, 136), QRectF(32, -4, 4, 30));
        // A marker past the end stands at the right end.
        QCOMPARE(TickBar::markerRect(Params{0, kLit, 1, std::nullopt, 1.7}, 100)->left(), 98.0);
        // Lit tick 0 and an unlit short tick.
        QCOMPARE_COLOR(image.pixelColor(5, 15), kLit);
        QCOMPARE_COLOR(image.pixelColor(131, 15), DS::track());
        // A short tick spans about y = 8.2 to 21.8 here, so row 6 above it must be clear.
        QCOMPARE(qAlpha(image.pixel(131, 6)), 0);

        const QImage hero = Rendering::paint(136, 30, [&](QPainter &painter) {
            TickBar::paint(painter, QRectF(0, 4, 136, 22), p, 1, true);
        });
        QCOMPARE_COLOR(hero.pixelColor(5, 15), QColor(Qt::white));
        QCOMPARE_COLOR(hero.pixelColor(34, 1), QColor(Qt::white));
        QCOMPARE(qAlpha(hero.pixel(131, 15)), qRound(0.28 * 255));
    }

    void tickBarWidgetReadsHeroAndAppears()
    {
        QWidget heroBody;
        Environment::setOnHero(&heroBody, true);
        auto *bar = new TickBar(0.5, kLit, 10, std::nullopt, std::nullopt, &heroBody);
        bar->setGeometry(0, 0, 136, 30);
        QCOMPARE(bar->shown(), 0.0);
        // Rendered before show(), while shown is still 0: tick 0 is unlit now and must turn white
        // once the bar has appeared.
        const QImage before = Rendering::widget(heroBody, QSize(136, 30));
        QCOMPARE_COLOR(before.pixelColor(5, 15), DS::withOpacity(Qt::white, 0.28));
        heroBody.show();
        // The value is animated, so it is polled until it settles near 1 instead of being compared
        // at once.
        QTRY_VERIFY(qAbs(bar->shown() - 1.0) < 1e-3);
        const QImage after = Rendering::widget(heroBody, QSize(136, 30));
        QCOMPARE_COLOR(after.pixelColor(5, 15), QColor(Qt::white));
        QCOMPARE_COLOR(after.pixelColor(131, 15), DS::withOpacity(Qt::white, 0.28));
        QCOMPARE(bar->sizeHint().height(), 30);
    }

    void shareColumns()
    {
        const QList<ShareBar::Part> parts{{"Input", 1, Qt::red}, {"Output", 7, Qt::blue}, {"Cache", 0, Qt::green}};
        // Cache has the value 0 and gets neither a column nor a gap; otherwise 395 px would be
        // left to share instead of 400.
        const auto columns = ShareBar::layoutColumns(parts, 405, 20);
        QCOMPARE(columns.size(), 2);
        // 400 px after one 5 px gap, shared 1:7.
        QCOMPARE(columns[0].rect, QRectF(0, 22, 50, 20));
        QCOMPARE(columns[1].rect, QRectF(55, 22, 350, 20));
        // 12.5 % and 87.5 % round half away from zero.
        QCOMPARE(columns[0].caption, QStringLiteral("13%"));
        // Each caption is rounded by itself, so the two add up to 101 %.
        QCOMPARE(columns[1].caption, QStringLiteral("88%"));
        QCOMPARE(columns[1].toolTip, QStringLiteral("Output: 88%"));

        // A tiny share is still 14 px wide and drops its caption, not its tooltip.
        const auto tiny = ShareBar::layoutColumns({{"A", 1, Qt::red}, {"B", 999, Qt::blue}}, 300, 20);
        // Its true share of the 295 px would be about 0.3 px.
        QCOMPARE(tiny[0].rect.width(), 14.0);
        // The dropped caption is a single space, not an empty string.
        QCOMPARE(tiny[0].caption, QStringLiteral(" "));
        QCOMPARE(tiny[0].toolTip, QStringLiteral("A: 0%"));

        // Parts that are all zero draw nothing; negative values count in the total.
        QVERIFY(ShareBar::layoutColumns({{"A", 0, Qt::red}, {"B", 0, Qt::blue}}, 300, 20).isEmpty());
        // The total is 60 - 20 = 40, so A's share is 60 / 40. B gets no column.
        const auto withNegative = ShareBar::layoutColumns({{"A", 60, Qt::red}, {"B", -20, Qt::blue}}, 300, 20);
        QCOMPARE(withNegative.size(), 1);
        QCOMPARE(withNegative[0].caption, QStringLiteral("150%"));
    }

    void shareBarPixels()
    {
        ShareBar bar({{"Input", 1, Qt::red}, {"Output", 3, Qt::blue}}, 20, nullptr);
        QCOMPARE(bar.sizeHint().height(), 42);
        // 200 px shared 1:3 puts red at 0 to 50, the gap at 50 to 55 and blue from 55 on. Row 32
        // is the middle of the 20 px segments, which start at y = 22.
        const QImage image = Rendering::widget(bar, QSize(205, 42));
        QCOMPARE_COLOR(image.pixelColor(25, 32), QColor(Qt::red));
        QCOMPARE(qAlpha(image.pixel(52, 32)), 0);   // the gap
        QCOMPARE_COLOR(image.pixelColor(120, 32), QColor(Qt::blue));
        // Corner radius 12 on the coloured segment.
        QCOMPARE(qAlpha(image.pixel(0, 22)), 0);
    }

    void hatchedFill_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<qreal>("width");
        QTest::newRow("empty shows a circle") << 0.0 << 18.0;
        QTest::newRow("negative") << -0.4 << 18.0;
        QTest::newRow("half") << 0.5 << 100.0;
        QTest::newRow("over full") << 1.5 << 200.0;
        // NaN compares false with any bound, so it needs a row of its own; it must end up as the
        // smallest fill, like zero.
        QTest::newRow("not a number") << qQNaN() << 18.0;
    }
    void hatchedFill()
    {
        QFETCH(double, fraction);
        QFETCH(qreal, width);
        // The fill is never narrower than the bar's height of 18, which leaves a full circle, and
        // never wider than the bar.
        QCOMPARE(HatchedBar::fillWidth(fraction, 200, 18), width);
    }

    void hatchedPixels()
    {
        const QColor tint(0x5B, 0x6C, 0xF0);
        const QImage empty = Rendering::paint(200, 18, [&](QPainter &p) {
            HatchedBar::paint(p, QRectF(0, 0, 200, 18), 0, tint);
        });
        // Past the circle only the track shows.
        QCOMPARE_COLOR(empty.pixelColor(100, 9), DS::withOpacity(DS::track(), 0.75));
        // (9, 9) is the centre of that circle, so it must not look like the bare track.
        QVERIFY(!Rendering::same(empty.pixelColor(9, 9), DS::withOpacity(DS::track(), 0.75), 10));

        const QImage full = Rendering::paint(200, 18, [&](QPainter &p) {
            HatchedBar::paint(p, QRectF(0, 0, 200, 18), 1.5, tint);
        });
        // Tinted all along, stripes included: some pixels carry the full tint.
        int striped = 0;
        // Starts and stops 10 px from the ends to keep clear of the rounded caps.
        for (int x = 10; x < 190; ++x) {
            const QColor c = full.pixelColor(x, 9);
            QVERIFY(c.blue() > c.red());
            striped += Rendering::same(c, tint, 12);
        }
        QVERIFY(striped > 20);
    }

    void hatchStripes()
    {
        // A spacing of zero or less could never step across the rectangle, so it yields an empty
        // path.
        QVERIFY(Hatch::path(QRectF(0, 0, 20, 10), 0).isEmpty());
        QVERIFY(Hatch::path(QRectF(0, 0, 20, 10), -2).isEmpty());
        const QPainterPath path = Hatch::path(QRectF(0, 0, 20, 10), 5);
        // Starts one height before the left edge: x = -10, -5, 0, 5, 10, 15.
        QCOMPARE(path.elementCount(), 12);
        // Each stripe is a move and a line, two elements, hence 12 for six stripes. It rises from
        // the bottom edge to the top at 45 degrees, shifting right by the height.
        QCOMPARE(QPointF(path.elementAt(0)), QPointF(-10, 10));
        QCOMPARE(QPointF(path.elementAt(1)), QPointF(0, 0));
    }
};

// Creates the QApplication that the widgets need before running the slots.
QTEST_MAIN(BarsTest)
#include "tst_bars.moc"
