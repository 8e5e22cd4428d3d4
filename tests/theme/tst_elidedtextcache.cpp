/*
 * Checks a text cache by painting the same line through ElidedTextCache::draw() and through plain
 * QPainter calls, then comparing the images pixel for pixel. Each test keeps one cache across
 * several paints, so later draws can meet entries left by earlier ones. Fonts, pens and rectangles
 * must match on both sides, since a single differing pixel fails the comparison.
 */
#include "rendering.h"
#include "theme/elidedtextcache.h"
#include "theme/themefont.h"

#include <QtTest>

// A cached text draws as QPainter::drawText draws the same plain line.
class TestElidedTextCache : public QObject
{
    Q_OBJECT
private slots:
    void drawsAsDrawText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("alignment");
        QTest::newRow("fits, left") << "Fix the parser" << 200 << int(Qt::AlignLeft);
        QTest::newRow("fits, right") << "$12.40" << 120 << int(Qt::AlignRight);
        QTest::newRow("cut with an ellipsis") << "A title far too long for its narrow column" << 90
                                             << int(Qt::AlignLeft);
        QTest::newRow("markup stays text") << "<b>bold</b> &amp; <i>more</i>" << 260 << int(Qt::AlignLeft);
    }

    void drawsAsDrawText()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(int, alignment);
        const QFont font = ThemeFont::system(14);
        const QRectF rect(4, 3, width, 30);
        ElidedTextCache cache;
        const auto cached = [&] {
            // The image is 8 px wider and 6 px higher than the rectangle, which leaves a margin
            // all round where stray drawing would show up as a difference.
            return Rendering::paint(width + 8, 36, [&](QPainter &p) {
                p.setPen(Qt::black);
                cache.draw(p, rect, text, font, Qt::Alignment(alignment));
            });
        };
        const QImage expected = Rendering::paint(width + 8, 36, [&](QPainter &p) {
            p.setPen(Qt::black);
            p.setFont(font);
            // drawText() does not shorten text itself, so the reference is cut first, to the same
            // width the cache is given.
            const QString elided = QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width());
            p.drawText(rect, Qt::Alignment(alignment) | Qt::AlignVCenter, elided);
        });
        QCOMPARE(cached(), expected);
        QCOMPARE(cached(), expected); // drawn again from the cache
    }

    // The same text at another width is cut again, not taken from the cache.
    void widthIsPartOfTheKey()
    {
        const QFont font = ThemeFont::system(14);
        const QString text = QStringLiteral("A title far too long for its narrow column");
        ElidedTextCache cache;
        const auto draw = [&](int width) {
            return Rendering::paint(320, 30, [&](QPainter &p) {
                p.setPen(Qt::black);
                cache.draw(p, QRectF(0, 0, width, 30), text, font, Qt::AlignLeft);
            });
        };
        const QImage narrow = draw(80);
        QVERIFY(draw(300) != narrow);
        // Going back to 80 after 300 shows that the wider draw has not spoilt the result for the
        // narrow one.
        QCOMPARE(draw(80), narrow);
    }
};

QTEST_MAIN(TestElidedTextCache)
#include "tst_elidedtextcache.moc"
