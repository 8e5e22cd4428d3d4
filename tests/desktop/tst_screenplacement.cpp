// Where windows open: the first size and place of a window on the screen's
// available area (the window manager's frame counted), and a frame no screen
// shows wholly brought onto one.
#include "desktop/screenplacement.h"

#include <QtTest>

namespace {
const QSize kPreferred(1320, 860);
const QSize kMinimum(1080, 700);
const QMargins kOpenbox(1, 24, 1, 1); // a title bar and thin borders
}

class ScreenPlacementTest : public QObject
{
    Q_OBJECT
private slots:
    void firstGeometry_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("room for the preferred size: centred")
            << QRect(0, 0, 1920, 1080) << QMargins() << QRect(300, 110, 1320, 860);
        // The frame counts when centring but is left out of the result: 860 + 25 is 885 high,
        // (1080 - 885) / 2 rounds down to 97, and the 24 of the title bar gives 121.
        QTest::newRow("room for it with the frame") << QRect(0, 0, 1920, 1080) << kOpenbox << QRect(300, 121, 1320, 860);
        QTest::newRow("1366x768: as high as the screen, frame and title bar on it")
            << QRect(0, 0, 1366, 768) << kOpenbox << QRect(23, 24, 1320, 743);
        QTest::newRow("1366x768 without a frame") << QRect(0, 0, 1366, 768) << QMargins() << QRect(23, 0, 1320, 768);
        // The frame leaves 693 - 25 = 668, less than the minimum, so the height stays 700 and the
        // window runs past the bottom edge. The top is 27 + 24 = 51.
        QTest::newRow("1280x720 under a top panel: the minimum height, the title bar below the panel")
            << QRect(0, 27, 1280, 693) << kOpenbox << QRect(1, 51, 1278, 700);
        QTest::newRow("2560x1440 at scale 2") << QRect(0, 0, 1280, 720) << kOpenbox << QRect(1, 24, 1278, 700);
        QTest::newRow("a second screen right of the first")
            << QRect(1920, 0, 1366, 768) << QMargins() << QRect(1943, 0, 1320, 768);
        QTest::newRow("smaller than the minimum: the minimum, top-left on the screen")
            << QRect(0, 0, 800, 600) << kOpenbox << QRect(1, 24, 1080, 700);
    }
    void firstGeometry()
    {
        QFETCH(QRect, available);
        QFETCH(QMargins, frame);
        QFETCH(QRect, geometry);
        const QRect placed = ScreenPlacement::firstGeometry(kPreferred, kMinimum, available, frame);
        QCOMPARE(placed, geometry);
        // Never off the screen where the screen has room for the minimum.
        if (available.width() >= kMinimum.grownBy(frame).width()
            && available.height() >= kMinimum.grownBy(frame).height())
            QVERIFY(available.contains(placed.marginsAdded(frame)));
        // Holds for every row, even where the check above is skipped: with the Openbox frame the
        // minimum takes 1082x725, more than a screen 720 high offers.
        QVERIFY(available.contains(placed.marginsAdded(frame).topLeft()));
    }

    void visibleFrame_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QRect>("shown");
        const QList<QRect> one{QRect(0, 0, 1366, 768)};
        const QList<QRect> pair{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1366, 768)};
        QTest::newRow("wholly on the screen") << QRect(10, 10, 1200, 700) << one << QRect(10, 10, 1200, 700);
        // At 885 the frame is higher than the screen, so only one edge can fit; the top wins
        // because it carries the title bar.
        QTest::newRow("title bar above the screen") << QRect(23, -46, 1322, 885) << one << QRect(23, 0, 1322, 885);
        QTest::newRow("mostly on the second screen, below it")
            << QRect(2000, 300, 1200, 700) << pair << QRect(2000, 68, 1200, 700);
        // Both axes are pulled back by the far edge of the second screen: 1920 + 1366 - 1200 =
        // 2086 and 768 - 700 = 68.
        QTest::newRow("on a screen that was unplugged") << QRect(3500, 200, 1200, 700) << pair << QRect(2086, 68, 1200, 700);
        // The frame spans x 1500 to 2300 over the seam at 1920. No single screen holds it, but
        // together they show all of it, so it must not move.
        QTest::newRow("across two screens side by side")
            << QRect(1500, 100, 800, 600) << pair << QRect(1500, 100, 800, 600);
    }
    void visibleFrame()
    {
        QFETCH(QRect, frame);
        QFETCH(QList<QRect>, screens);
        QFETCH(QRect, shown);
        QCOMPARE(ScreenPlacement::visibleFrame(frame, screens), shown);
        // With no screens to go by, the frame comes back unchanged.
        QCOMPARE(ScreenPlacement::visibleFrame(frame, {}), frame);
    }
};

QTEST_MAIN(ScreenPlacementTest)
#include "tst_screenplacement.moc"
