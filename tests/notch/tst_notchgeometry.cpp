/*
 * Checks NotchGeometry::place as plain arithmetic. A row gives a screen's full rectangle, the part
 * left free by panels and, for notched screens, the inset and side strips, then the notch size,
 * notch flag and panel frame that must come out. The screens are made-up numbers, so nothing here
 * needs a display.
 */
#include "notch/notchgeometry.h"

#include <QtTest>

class NotchGeometryTest : public QObject
{
    Q_OBJECT
private slots:
    void placement_data()
    {
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<qreal>("topInset");
        QTest::addColumn<qreal>("auxiliaryWidth"); // each side; 0: none reported
        QTest::addColumn<QSizeF>("notch");
        QTest::addColumn<bool>("hasNotch");
        QTest::addColumn<QRect>("frame");

        // The 780 wide frame is centred on the screen: 1600 / 2 - 390 = 410. With nothing reserved
        // at the top the notch takes its least height, 24.
        QTest::newRow("no top panel") << QRect(0, 0, 1600, 1000) << QRect(0, 0, 1600, 1000) << 0.0 << 0.0
                                      << QSizeF(190, 24) << false << QRect(410, 0, 780, 600);
        QTest::newRow("32 high top panel") << QRect(0, 0, 1600, 1000) << QRect(0, 32, 1600, 968) << 0.0 << 0.0
                                           << QSizeF(190, 32) << false << QRect(410, 0, 780, 600);
        QTest::newRow("thin top panel still 24") << QRect(0, 0, 1600, 1000) << QRect(0, 18, 1600, 982) << 0.0
                                                 << 0.0 << QSizeF(190, 24) << false << QRect(410, 0, 780, 600);
        QTest::newRow("panel on the bottom only") << QRect(0, 0, 1600, 1000) << QRect(0, 0, 1600, 960) << 0.0
                                                  << 0.0 << QSizeF(190, 24) << false << QRect(410, 0, 780, 600);
        // Only the gap between the two tops counts, -172 - (-200) = 28, and the frame keeps the
        // screen's own offset: 1920 + 1280 - 390 = 2810.
        QTest::newRow("screen right of and above another")
            << QRect(1920, -200, 2560, 1440) << QRect(1920, -172, 2560, 1412) << 0.0 << 0.0 << QSizeF(190, 28)
            << false << QRect(2810, -200, 780, 600);
        // 682.5 - 390 = 292.5, which goes up to 293.
        QTest::newRow("odd width rounds the centre")
            << QRect(0, 0, 1365, 768) << QRect(0, 0, 1365, 768) << 0.0 << 0.0 << QSizeF(190, 24) << false
            << QRect(293, 0, 780, 600);
        // A real notch is what the side strips leave free: 1512 - 2 * 664 = 184.
        QTest::newRow("notched screen") << QRect(0, 0, 1512, 982) << QRect(0, 38, 1512, 944) << 38.0 << 664.0
                                        << QSizeF(184, 38) << true << QRect(366, 0, 780, 600);
        QTest::newRow("inset without the side strips is no notch")
            << QRect(0, 0, 1512, 982) << QRect(0, 38, 1512, 944) << 38.0 << 0.0 << QSizeF(190, 38) << false
            << QRect(366, 0, 780, 600);
    }
    void placement()
    {
        QFETCH(QRect, geometry);
        QFETCH(QRect, available);
        QFETCH(qreal, topInset);
        QFETCH(qreal, auxiliaryWidth);
        QFETCH(QSizeF, notch);
        QFETCH(bool, hasNotch);
        QFETCH(QRect, frame);

        NotchGeometry::Screen screen{geometry, available, topInset, std::nullopt, std::nullopt};
        if (auxiliaryWidth > 0) {
            screen.auxiliaryLeft = QRectF(geometry.x(), geometry.y(), auxiliaryWidth, topInset);
            // QRect::right() is the last column inside, one short of the edge: 1511 + 1 - 664 =
            // 848.
            screen.auxiliaryRight =
                QRectF(geometry.right() + 1 - auxiliaryWidth, geometry.y(), auxiliaryWidth, topInset);
        }
        const auto placed = NotchGeometry::place(screen);
        QCOMPARE(placed.notchSize, notch);
        QCOMPARE(placed.hasNotch, hasNotch);
        QCOMPARE(placed.panelFrame, frame);
    }
};

QTEST_GUILESS_MAIN(NotchGeometryTest)
#include "tst_notchgeometry.moc"
