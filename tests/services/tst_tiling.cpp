#include "services/tiling.h"

#include <QtTest>

using Frames = QList<QRect>;

namespace {

// Left, top, right and bottom edges, as the frames are reasoned about.
QRect edges(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

} // namespace

class TilingTest : public QObject
{
    Q_OBJECT
private slots:
    void frames_data()
    {
        QTest::addColumn<ViewLayout>("layout");
        QTest::addColumn<int>("count");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<Frames>("expected");

        // A 1440 × 1025 screen with a 25 high panel on top: the free area
        // starts at y 25 and is 1000 high.
        const QRect screen(0, 0, 1440, 1025), free(0, 25, 1440, 1000);

        QTest::newRow("stacked, two") << ViewLayout::stacked << 2 << screen << free
                                      << Frames{edges(0, 25, 1440, 525), edges(0, 525, 1440, 1025)};
        QTest::newRow("side by side, one fills the free area")
            << ViewLayout::sideBySide << 1 << screen << free << Frames{free};
        QTest::newRow("side by side, three share edges")
            << ViewLayout::sideBySide << 3 << screen << QRect(0, 25, 1000, 1000)
            << Frames{edges(0, 25, 333, 1025), edges(333, 25, 666, 1025), edges(666, 25, 1000, 1025)};
        QTest::newRow("grid, four: two by two")
            << ViewLayout::grid << 4 << screen << free
            << Frames{edges(0, 25, 720, 525), edges(720, 25, 1440, 525), edges(0, 525, 720, 1025),
                      edges(720, 525, 1440, 1025)};
        QTest::newRow("grid, three: bottom right empty")
            << ViewLayout::grid << 3 << screen << free
            << Frames{edges(0, 25, 720, 525), edges(720, 25, 1440, 525), edges(0, 525, 720, 1025)};
        QTest::newRow("grid, five: three columns, two rows")
            << ViewLayout::grid << 5 << QRect(0, 0, 1500, 1000) << QRect(0, 0, 1500, 1000)
            << Frames{edges(0, 0, 500, 500), edges(500, 0, 1000, 500), edges(1000, 0, 1500, 500),
                      edges(0, 500, 500, 1000), edges(500, 500, 1000, 1000)};
        // 0.6 W × 0.7 H, 40 in from the left and the bottom of the free area.
        QTest::newRow("single, cascaded")
            << ViewLayout::single << 2 << screen << free
            << Frames{edges(40, 285, 904, 985), edges(70, 285, 934, 985)};
        // A second screen left of the first, with a dock on its left and a
        // panel at its bottom.
        QTest::newRow("offset screen")
            << ViewLayout::stacked << 2 << QRect(-1000, 100, 1000, 800) << QRect(-940, 100, 940, 760)
            << Frames{edges(-940, 100, 0, 480), edges(-940, 480, 0, 860)};
        QTest::newRow("no windows") << ViewLayout::grid << 0 << screen << free << Frames{};
    }
    void frames()
    {
        QFETCH(ViewLayout, layout);
        QFETCH(int, count);
        QFETCH(QRect, screen);
        QFETCH(QRect, available);
        QFETCH(Frames, expected);
        QCOMPARE(Tiling::frames(layout, count, screen, available), expected);
    }
};

QTEST_GUILESS_MAIN(TilingTest)
#include "tst_tiling.moc"
