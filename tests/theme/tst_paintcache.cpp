/*
 * Tests that drawing through the pixmap cache gives the same picture as painting directly. One
 * slot paints a badge both ways at several places, device ratios and turns, and compares the
 * pixels. The other uses check boxes to see that pictures with different states are not mixed up.
 * The cache is global to the process, so it is emptied before each run.
 */
#include "theme/checkbox.h"
#include "theme/paintcache.h"
#include "theme/shapes.h"
#include "theme/symbols.h"

#include <QPainter>
#include <QPixmapCache>
#include <QtTest>

#include <algorithm>

// A picture copied from the cache shows the same pixels as one painted
// directly, wherever it lands and however the painter is set. (Not for text:
// glyphs blend differently onto a clear picture than onto a filled one.)
class PaintCacheTest : public QObject
{
    Q_OBJECT

    static void badge(QPainter &painter, const QRectF &box)
    {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        // The fill is partly clear, so the canvas colour shows through and a wrong blend of the
        // copied picture would change the pixels.
        painter.fillPath(Shapes::roundedRect(box, 6), QColor(30, 120, 200, 90));
        painter.setPen(QPen(QColor(20, 20, 20), 1.5));
        painter.drawPath(Shapes::roundedRect(box.adjusted(1, 1, -1, -1), 5));
        Symbols::paint(painter, QStringLiteral("checkmark"), box.adjusted(6, 4, -6, -4), Qt::white, QFont::Bold);
        painter.restore();
    }

    static QImage canvas(qreal ratio)
    {
        // The canvas is 60 by 40 logical units at any ratio: at 1.5 it holds 90 by 60 pixels. The
        // device pixel ratio lets the tests paint in logical units throughout.
        QImage image(int(60 * ratio), int(40 * ratio), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(QColor(250, 248, 244));
        return image;
    }

    // The largest difference of any channel of any pixel.
    static int largestDifference(const QImage &a, const QImage &b)
    {
        int largest = 0;
        // Walks the size of the first image only, so both must be equally large.
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            }
        return largest;
    }

private slots:
    // Qt Test runs this before each row too, so round 0 below starts with no cached badge.
    void init() { QPixmapCache::clear(); }

    void copiesLookLikePainting_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<QPointF>("shift");
        QTest::addColumn<qreal>("turn");
        QTest::newRow("whole pixels") << 1.0 << QPointF(10, 8) << QPointF() << 0.0;
        // The shift adds to the place: (4, 3) and (6, 5) land on (10, 8), the same spot as the row
        // above.
        QTest::newRow("moved painter") << 1.0 << QPointF(4, 3) << QPointF(6, 5) << 0.0;
        QTest::newRow("between pixels") << 1.0 << QPointF(10.5, 8.25) << QPointF() << 0.0;
        QTest::newRow("ratio 2") << 2.0 << QPointF(10, 8) << QPointF() << 0.0;
        QTest::newRow("ratio 2, half pixel") << 2.0 << QPointF(10.5, 8.5) << QPointF() << 0.0;
        QTest::newRow("ratio 1.5, odd place") << 1.5 << QPointF(11, 9) << QPointF() << 0.0;
        QTest::newRow("turned painter") << 1.0 << QPointF(10, 8) << QPointF() << 3.0;
    }
    void copiesLookLikePainting()
    {
        QFETCH(qreal, ratio);
        QFETCH(QPointF, at);
        QFETCH(QPointF, shift);
        QFETCH(qreal, turn);
        const QSizeF size(28, 22);
        const auto place = [&](QPainter &painter) {
            painter.translate(shift);
            painter.rotate(turn);
        };
        QImage direct = canvas(ratio);
        {
            // The painter lives in its own block so that it has finished with the image before the
            // pixels are read.
            QPainter painter(&direct);
            place(painter);
            badge(painter, QRectF(at, size));
        }
        // Twice: the first paints the cached picture, the second only copies it.
        for (int round = 0; round < 2; ++round) {
            QImage cached = canvas(ratio);
            {
                QPainter painter(&cached);
                place(painter);
                PaintCache::draw(painter, at, size, QStringLiteral("badge"), &PaintCacheTest::badge);
            }
            const int difference = largestDifference(direct, cached);
            // One step per channel is allowed, as blending by way of a stored picture may round
            // differently.
            QVERIFY2(difference <= 1, qPrintable(QStringLiteral("round %1: %2").arg(round).arg(difference)));
        }
    }

    // Each key is its own picture: a checked box never shows as unchecked.
    void keysKeepPicturesApart()
    {
        const auto boxes = [](bool first, bool second) {
            QImage image = canvas(1);
            QPainter painter(&image);
            CheckBox::paint(painter, QRectF(4, 4, 16, 16), first);
            CheckBox::paint(painter, QRectF(30, 4, 16, 16), second);
            return image;
        };
        const QImage mixed = boxes(true, false);
        // Makes sure that the two states look different at all; without that the comparison below
        // would prove nothing.
        QVERIFY(mixed.copy(4, 4, 16, 16) != mixed.copy(30, 4, 16, 16));
        // The second call swaps the states without clearing the cache. Its left box must match the
        // unchecked right box of the first call, though a checked one was drawn at that place
        // before.
        QCOMPARE(boxes(false, true).copy(4, 4, 16, 16), mixed.copy(30, 4, 16, 16));
    }
};

QTEST_MAIN(PaintCacheTest)
#include "tst_paintcache.moc"
