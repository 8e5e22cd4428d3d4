#include "notch/glasscardbackground.h"
#include "notch/notchbackdrop.h"
#include "notch/notchshape.h"
#include "theme/ds.h"
#include "theme/rendering.h"

#include <QtTest>

class NotchBackdropTest : public QObject
{
    Q_OBJECT
private slots:
    void stops_data()
    {
        QTest::addColumn<qreal>("solidHeight");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<qreal>("solid");
        QTest::addColumn<qreal>("fade");
        QTest::newRow("600 high, 76 solid") << 76.0 << 600.0 << 76.0 / 600 << 76.0 / 600 + 0.18;
        QTest::newRow("solid beyond 95 %") << 590.0 << 600.0 << 0.95 << 0.97;
        QTest::newRow("solid below 5 %") << 10.0 << 600.0 << 0.05 << 0.23;
        QTest::newRow("height 0 divides by 1") << 0.95 << 0.0 << 0.95 << 0.97;
        QTest::newRow("height 1") << 0.5 << 1.0 << 0.5 << 0.68;
    }
    void stops()
    {
        QFETCH(qreal, solidHeight);
        QFETCH(qreal, height);
        QFETCH(qreal, solid);
        QFETCH(qreal, fade);
        const QGradientStops stops = NotchBackdrop{true, 10, 28, solidHeight}.stops(height);
        QCOMPARE(stops.size(), 4);
        QCOMPARE(stops[1].first, solid);
        QCOMPARE(stops[2].first, fade);
        QCOMPARE(stops[2].second.alphaF(), 0.86f);
        QCOMPARE(stops[3].second.alphaF(), 0.62f);
        const QGradientStops collapsed = NotchBackdrop{false, 10, 12, solidHeight}.stops(height);
        QCOMPARE(collapsed, QGradientStops({{0, Qt::black}, {1, Qt::black}}));
    }

    void plainRectangleWithoutRadii()
    {
        const QRectF rect(5, 0, 100, 40);
        const QPainterPath path = NotchShape{0, 0}.path(rect);
        QCOMPARE(QRegion(path.toFillPolygon().toPolygon()), QRegion(rect.toRect()));
    }

    // The ears reach the top edge; below them the sides are inset.
    void outlineFlaresAtTheTop()
    {
        const QPainterPath path = NotchShape{10, 12}.path(QRectF(0, 0, 200, 40));
        QCOMPARE(path.boundingRect(), QRectF(0, 0, 200, 40));
        QVERIFY(path.contains(QPointF(3, 0.1)));
        QVERIFY(!path.contains(QPointF(5, 30)));
        QVERIFY(path.contains(QPointF(15, 20)));
        QVERIFY(!path.contains(QPointF(11, 39))); // the rounded lower corner
    }

    void collapsedIsOpaqueBlackWithNothingAround()
    {
        const QImage image = Rendering::paint(300, 100, [](QPainter &p) {
            NotchBackdrop{false, 10, 12, 68}.paint(p, QRectF(40, 0, 220, 40));
        });
        for (const QPoint inside : {QPoint(150, 2), QPoint(150, 37), QPoint(52, 20), QPoint(247, 20)})
            QCOMPARE_COLOR(image.pixelColor(inside), QColor(Qt::black));
        for (const QPoint outside : {QPoint(150, 45), QPoint(150, 70), QPoint(30, 10), QPoint(44, 30)})
            QCOMPARE(image.pixelColor(outside).alpha(), 0);
    }

    void expandedFadesAndCastsAShadow()
    {
        const QImage image = Rendering::paint(800, 500, [](QPainter &p) {
            NotchBackdrop{true, 10, 28, 68}.paint(p, QRectF(70, 0, 660, 400));
        });
        QCOMPARE_COLOR(image.pixelColor(400, 30), QColor(Qt::black));
        const QColor low = image.pixelColor(400, 390);
        QVERIFY2(low.alpha() > 200 && low.alpha() < 250, qPrintable(Rendering::describe(low)));
        QVERIFY(image.pixelColor(400, 412).alpha() > 0); // shadow below
        QCOMPARE(image.pixelColor(400, 480).alpha(), 0);
        // The hairline lights the lower edge a little.
        QVERIFY(qGray(image.pixelColor(400, 399).rgb()) > qGray(image.pixelColor(400, 390).rgb()));
    }

    void glassCardBorder_data()
    {
        QTest::addColumn<bool>("orange");
        QTest::newRow("white") << false;
        QTest::newRow("orange highlight") << true;
    }
    void glassCardBorder()
    {
        QFETCH(bool, orange);
        GlassCardBackground card{12, orange ? std::optional<QColor>(DS::orange()) : std::nullopt};
        const QImage image = Rendering::paint(200, 100, [&](QPainter &p) { card.paint(p, QRectF(0, 0, 200, 100)); });
        const QColor top = image.pixelColor(100, 0), bottom = image.pixelColor(100, 99), middle = image.pixelColor(100, 50);
        QVERIFY(top.alpha() > bottom.alpha());
        QVERIFY(top.alpha() > middle.alpha());
        const QColor seen = Rendering::opaque(top);
        if (orange)
            QVERIFY2(seen.red() > seen.blue() + 60, qPrintable(Rendering::describe(seen)));
        else
            QVERIFY2(qAbs(seen.red() - seen.blue()) < 12, qPrintable(Rendering::describe(seen)));
        // The fill is a faint veil, not a solid card.
        QVERIFY(middle.alpha() > 20 && middle.alpha() < 80);
    }
};

QTEST_MAIN(NotchBackdropTest)
#include "tst_notchbackdrop.moc"
