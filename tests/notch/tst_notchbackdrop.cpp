/*
 * Checks the notch's backdrop at three levels: the gradient stops as numbers, the outline as a
 * path, and the painted result as pixels read back from an image. The painting tests draw at fixed
 * coordinates on a transparent image, so a pixel's alpha tells whether anything was painted there.
 * One test paints the same backdrop directly and through NotchBackdropPicture and compares the two
 * images channel by channel. The last checks the border and fill of GlassCardBackground in the
 * same way.
 */
#include "notch/glasscardbackground.h"
#include "notch/notchbackdrop.h"
#include "notch/notchbackdroppicture.h"
#include "notch/notchgeometry.h"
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
        // The solid part ends at 76 / 600 = 0.127 of the height, and the fade ends 0.18 further
        // on, at 0.307.
        QTest::newRow("600 high, 76 solid") << 76.0 << 600.0 << 76.0 / 600 << 76.0 / 600 + 0.18;
        // 590 / 600 = 0.983 is held at 0.95; adding 0.18 would give 1.13, past the end of the
        // gradient, so the fade is held at 0.97.
        QTest::newRow("solid beyond 95 %") << 590.0 << 600.0 << 0.95 << 0.97;
        // 10 / 600 = 0.017 is raised to 0.05, and the fade counts from the raised value: 0.05 +
        // 0.18 = 0.23.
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
        // alphaF() returns a float in Qt 6, hence the float literals.
        QCOMPARE(stops[2].second.alphaF(), 0.86f);
        QCOMPARE(stops[3].second.alphaF(), 0.62f);
        // A collapsed notch is plain black whatever the two heights are, so this holds for each
        // data row.
        const QGradientStops collapsed = NotchBackdrop{false, 10, 12, solidHeight}.stops(height);
        QCOMPARE(collapsed, QGradientStops({{0, Qt::black}, {1, Qt::black}}));
    }

    void plainRectangleWithoutRadii()
    {
        // Starts at x = 5, so a path that ignored the rectangle's position would fail.
        const QRectF rect(5, 0, 100, 40);
        const QPainterPath path = NotchShape{0, 0}.path(rect);
        // Compared as regions, so the order of the points and a repeated closing point do not
        // matter.
        QCOMPARE(QRegion(path.toFillPolygon().toPolygon()), QRegion(rect.toRect()));
    }

    // The ears reach the top edge; below them the sides are inset.
    void outlineFlaresAtTheTop()
    {
        const QPainterPath path = NotchShape{10, 12}.path(QRectF(0, 0, 200, 40));
        QCOMPARE(path.boundingRect(), QRectF(0, 0, 200, 40));
        // Inside the ear, which is only this wide at the very top; (5, 30) lies further in but
        // below the ear, where the side is inset by 10.
        QVERIFY(path.contains(QPointF(3, 0.1)));
        QVERIFY(!path.contains(QPointF(5, 30)));
        QVERIFY(path.contains(QPointF(15, 20)));
        QVERIFY(!path.contains(QPointF(11, 39))); // the rounded lower corner
    }

    void collapsedIsOpaqueBlackWithNothingAround()
    {
        const QImage image = Rendering::paint(300, 100, [](QPainter &p) {
            // The rectangle spans x 40 to 260 and the inset of 10 leaves a body from 50 to 250. So
            // 52 and 247 lie just inside, while (44, 30) is within the rectangle but beside the
            // body.
            NotchBackdrop{false, 10, 12, 68}.paint(p, QRectF(40, 0, 220, 40));
        });
        for (const QPoint inside : {QPoint(150, 2), QPoint(150, 37), QPoint(52, 20), QPoint(247, 20)})
            QCOMPARE_COLOR(image.pixelColor(inside), QColor(Qt::black));
        // Alpha 0 just below the lower edge at 40 also shows that a collapsed notch casts no
        // shadow.
        for (const QPoint outside : {QPoint(150, 45), QPoint(150, 70), QPoint(30, 10), QPoint(44, 30)})
            QCOMPARE(image.pixelColor(outside).alpha(), 0);
    }

    // The glass lets what lies behind show only over a compositor's blur;
    // without one it is opaque everywhere inside the outline.
    void expandedFadesAndCastsAShadow_data()
    {
        QTest::addColumn<bool>("blurred");
        QTest::newRow("no blur behind") << false;
        QTest::newRow("blurred behind") << true;
    }
    void expandedFadesAndCastsAShadow()
    {
        QFETCH(bool, blurred);
        const QImage image = Rendering::paint(800, 500, [&](QPainter &p) {
            // The lower edge is at y = 400, which leaves 100 px of the image for the shadow to
            // fade out in.
            NotchBackdrop{true, 10, 28, 68, blurred}.paint(p, QRectF(70, 0, 660, 400));
        });
        QCOMPARE_COLOR(image.pixelColor(400, 30), QColor(Qt::black));
        const QColor low = image.pixelColor(400, 390);
        if (blurred) {
            QVERIFY2(low.alpha() > 200 && low.alpha() < 250, qPrintable(Rendering::describe(low)));
        } else {
            // Taken from the middle, near the bottom, close to the left side and near the rounded
            // lower right corner.
            for (const QPoint inside : {QPoint(400, 150), QPoint(400, 390), QPoint(90, 200), QPoint(700, 380)})
                QVERIFY2(image.pixelColor(inside).alpha() == 255,
                         qPrintable(Rendering::describe(image.pixelColor(inside))));
        }
        QVERIFY(image.pixelColor(400, 412).alpha() > 0); // shadow below
        QCOMPARE(image.pixelColor(400, 480).alpha(), 0);
        // The hairline lights the lower edge a little.
        QVERIFY(qGray(image.pixelColor(400, 399).rgb()) > qGray(image.pixelColor(400, 390).rgb()));
    }

    // A moving frame's backdrop copies its shadow in pieces from a picture
    // drawn once: at whole device pixels it must give the pixels of drawing
    // it whole, at any size and pixel ratio, with one picture serving frames
    // of every size; a frame too small for the pieces is drawn whole.
    void piecedShadowMatchesDrawingWhole_data()
    {
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<qreal>("pixelRatio");
        QTest::newRow("open") << true << 1.0;
        QTest::newRow("open, ratio 2") << true << 2.0;
        QTest::newRow("open, ratio 1.5") << true << 1.5;
        QTest::newRow("closed ears") << false << 1.0;
    }
    void piecedShadowMatchesDrawingWhole()
    {
        QFETCH(bool, expanded);
        QFETCH(qreal, pixelRatio);
        const auto render = [&](const std::function<void(QPainter &)> &draw) {
            // The image is sized in device pixels but painted in logical ones: at ratio 1.5 it is
            // 1200 by 750 for the same 800 by 500 drawing.
            QImage image(QSize(800, 500) * pixelRatio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(pixelRatio);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            draw(painter);
            return image;
        };
        // Kept outside the loop on purpose: a picture made anew for each frame would not show that
        // one serves every size.
        NotchBackdropPicture picture;
        // From the tab's size to fully open, at sub-pixel places.
        for (const QRectF &frame : {QRectF(310.6, 0, 182.7, 32), QRectF(290.2, 0, 220.4, 61.3), QRectF(200.5, 0, 399.2, 180.7),
                                    QRectF(70.37, 0, 660.81, 400.2), QRectF(71, 0, 659, 401)}) {
            const NotchBackdrop backdrop{expanded, 10, NotchGeometry::bottomRadius(expanded, frame), 68};
            // Drawing whole is given the snapped frame, while the picture gets the raw one with
            // the pixel ratio. The two agree only if the picture places its frame at the same
            // device pixels.
            const QImage whole = render(
                [&](QPainter &p) { backdrop.paint(p, NotchBackdropPicture::snapped(frame, pixelRatio)); });
            const QImage pieced = render([&](QPainter &p) { picture.paint(p, backdrop, frame, pixelRatio); });
            int worst = 0;
            for (int y = 0; y < whole.height(); ++y) {
                // Reads the raw premultiplied words, since dividing by a low alpha would blow up
                // differences of a single step.
                const auto *a = reinterpret_cast<const QRgb *>(whole.constScanLine(y));
                const auto *b = reinterpret_cast<const QRgb *>(pieced.constScanLine(y));
                for (int x = 0; x < whole.width(); ++x)
                    for (const int shift : {0, 8, 16, 24})
                        worst = std::max(worst, std::abs(int((a[x] >> shift) & 0xff) - int((b[x] >> shift) & 0xff)));
            }
            // One step in 255 is allowed for rounding; the worst channel of the whole image
            // counts.
            QVERIFY2(worst <= 1, qPrintable(QString("frame %1,%2 %3x%4: a channel differs by %5")
                                                .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                                                .arg(worst)));
        }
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
        // Without a colour the card keeps its own border, which must come out nearly grey.
        GlassCardBackground card{12, orange ? std::optional<QColor>(DS::orange()) : std::nullopt};
        const QImage image = Rendering::paint(200, 100, [&](QPainter &p) { card.paint(p, QRectF(0, 0, 200, 100)); });
        const QColor top = image.pixelColor(100, 0), bottom = image.pixelColor(100, 99), middle = image.pixelColor(100, 50);
        QVERIFY(top.alpha() > bottom.alpha());
        QVERIFY(top.alpha() > middle.alpha());
        // The border is translucent, so its colour is made opaque before red and blue are
        // compared.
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
