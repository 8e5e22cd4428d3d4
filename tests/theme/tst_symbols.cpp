/*
 * Checks that symbol names lead to SVG icons and that the drawn pictures have the right colour,
 * shape, weight and place. A name goes through Symbols::entry to a table row, and that row through
 * Symbols::resourcePath to a resource file; Symbols::image and Symbols::paint draw from the name
 * itself. The shape tests compare counts of mostly opaque pixels instead of reference pictures, so
 * their bounds are deliberately loose. The tests share only a constant name list and the counting
 * helper, so they need no particular order.
 */
#include "theme/symbols.h"

#include "rendering.h"

#include <QFile>
#include <QSvgRenderer>
#include <QtTest>

namespace {
// Every symbol name the views of the product use (agents, configuration
// places, pages, tabs, widgets, cards, controls and states).
const QStringList kUsedNames = {
    "asterisk", "circle.hexagongrid.fill", "cursorarrow.rays", "sparkle",
    "chevron.left.forwardslash.chevron.right", "a.square", "bird", "airplane", "bolt.fill", "moon.stars.fill",
    "terminal", "cpu", "q.circle.fill", "k.square.fill", "xmark", "heart.fill", "person.crop.square",
    "k.circle", "p.circle", "chevron.left.slash.chevron.right", "person.2.fill", "wind", "z.square.fill",
    "paperplane.fill", "arrow.up.circle.fill", "hare.fill", "folder", "folder.fill", "sparkles", "person.2",
    "command", "doc.text", "puzzlepiece.extension", "gearshape", "text.bubble", "clock.arrow.circlepath",
    "server.rack", "house", "house.fill", "chart.line.uptrend.xyaxis", "rectangle.stack",
    "rectangle.split.3x1", "bubble.left.and.bubble.right", "bubble.left.and.bubble.right.fill", "bubble.left",
    "bolt", "macwindow.on.rectangle", "square.grid.2x2", "chart.bar.xaxis", "rectangle.topthird.inset.filled",
    "checklist", "chart.bar.fill", "waveform.path.ecg", "chart.pie.fill", "square.grid.3x3.fill",
    "circle.grid.2x2.fill", "cup.and.saucer.fill", "wand.and.stars", "timer", "flame.fill", "creditcard",
    "number", "calendar", "bell", "bell.fill", "tray", "arrow.up", "arrow.down", "arrow.right",
    "arrow.clockwise", "arrow.triangle.2.circlepath", "arrow.triangle.branch", "chevron.down", "chevron.up",
    "chevron.right", "chevron.up.chevron.down", "ellipsis", "magnifyingglass", "square.and.arrow.up", "pin",
    "pin.fill", "plus", "minus", "trash", "play.fill", "pause.fill", "stop.fill", "stop.circle.fill",
    "checkmark", "checkmark.circle.fill", "circle", "circle.dotted.circle", "exclamationmark.circle",
    "exclamationmark.circle.fill", "exclamationmark.triangle.fill", "hand.raised.fill", "hourglass",
    "moon.zzz", "moon.zzz.fill", "pencil.line", "link.badge.plus", "apple.terminal", "safari",
    "rectangle.grid.1x2", "rectangle.split.2x1"
};

// Each comparison adds 0 or 1, so the sum counts pixels with alpha 129 or more and leaves out the
// faint part of smoothed edges. A null image has no width or height and gives 0.
int opaquePixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128;
    return count;
}
}

class SymbolsTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before the test of the same name, which then runs once per row. The symbol
    // name is also the row's tag, so a failure says which symbol broke.
    void usedNamesMapToIcons_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &name : kUsedNames)
            QTest::newRow(qPrintable(name)) << name;
    }
    void usedNamesMapToIcons()
    {
        QFETCH(QString, name);
        const auto entry = Symbols::entry(name);
        // A failed check returns from the test, so the empty optional is never dereferenced below.
        QVERIFY2(entry.has_value(), qPrintable(name));
        const QString path = Symbols::resourcePath(*entry);
        QVERIFY2(QFile::exists(path), qPrintable(path));
        QSvgRenderer renderer(path);
        QVERIFY(renderer.isValid());

        // Drawn tinted: some pixels carry the tint, none another colour.
        const QImage image = Symbols::image(name, 32, QColor(0xE0, 0x4B, 0x4B));
        // Without this a blank picture would pass the loop below, which looks at opaque pixels
        // only.
        QVERIFY(opaquePixels(image) > 10);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Partly transparent edge pixels are skipped, as their colour can be rounded when
                // alpha is multiplied in.
                if (c.alpha() == 255)
                    QCOMPARE_COLOR(c, QColor(0xE0, 0x4B, 0x4B));
            }
    }

    // Starts from the table instead of the list above, so a row that no view uses is checked too.
    void everyTableRowHasAnIcon()
    {
        const QStringList names = Symbols::names();
        QVERIFY(!names.isEmpty());
        for (const QString &name : names) {
            const auto entry = Symbols::entry(name);
            // The entry is tested first, so the path is built only when there is one.
            QVERIFY2(entry && QFile::exists(Symbols::resourcePath(*entry)), qPrintable(name));
        }
        QVERIFY(QFile::exists(QStringLiteral(":/symbols/LICENSE-bootstrap-icons.txt")));
    }

    void letterSymbolsDrawTheirLetter()
    {
        const auto k = Symbols::entry(QStringLiteral("k.square.fill"));
        QVERIFY(k);
        QCOMPARE(k->icon, QStringLiteral("square-fill"));
        QCOMPARE(k->letter, QChar(u'K'));
        // The letter is cut out of the filled square...
        const int fullSquare = 40 * 40;
        const int lettered = opaquePixels(Symbols::image(QStringLiteral("z.square.fill"), 40, Qt::black));
        // The square has 1600 pixels, so the count must lie between 801 and 1539: still mostly
        // filled, yet with more than 60 pixels missing from the full box.
        QVERIFY(lettered > fullSquare / 2);
        QVERIFY(lettered < fullSquare - 60);
        // ...and drawn inside the outlined circle.
        const auto circle = Symbols::entry(QStringLiteral("circle"));
        // The plain circle has no letter, which makes it the baseline: the lettered one must have
        // at least 41 more opaque pixels.
        QVERIFY(circle && circle->letter.isNull());
        QVERIFY(opaquePixels(Symbols::image(QStringLiteral("k.circle"), 40, Qt::black))
                > opaquePixels(Symbols::image(QStringLiteral("circle"), 40, Qt::black)) + 40);
    }

    void heavierWeightsThickenLineSymbolsOnly()
    {
        // Size and colour stay fixed, so a difference between two counts comes from the name or
        // the weight alone.
        const auto count = [](const QString &name, QFont::Weight weight) {
            return opaquePixels(Symbols::image(name, 40, Qt::black, weight));
        };
        QVERIFY(count(QStringLiteral("terminal"), QFont::Bold) > count(QStringLiteral("terminal"), QFont::DemiBold));
        QVERIFY(count(QStringLiteral("terminal"), QFont::DemiBold) > count(QStringLiteral("terminal"), QFont::Normal));
        // Medium draws like Normal; the thickening seen above begins at a heavier weight.
        QCOMPARE(count(QStringLiteral("terminal"), QFont::Medium), count(QStringLiteral("terminal"), QFont::Normal));
        // A filled shape keeps its cut-outs.
        QCOMPARE(count(QStringLiteral("chart.pie.fill"), QFont::Bold), count(QStringLiteral("chart.pie.fill"), QFont::Normal));
    }

    void unknownNameDrawsNothing()
    {
        QVERIFY(!Symbols::contains(QStringLiteral("no.such.symbol")));
        QCOMPARE(opaquePixels(Symbols::image(QStringLiteral("no.such.symbol"), 24, Qt::black)), 0);
        // image and paint are separate entry points, so each is tried with the unknown name.
        const QImage image = Rendering::paint(30, 30, [](QPainter &p) {
            Symbols::paint(p, QStringLiteral("no.such.symbol"), QRectF(0, 0, 30, 30), Qt::black);
        });
        QCOMPARE(opaquePixels(image), 0);
    }

    void paintFitsTheBoxAndCentres()
    {
        const QImage image = Rendering::paint(60, 30, [](QPainter &p) {
            Symbols::paint(p, QStringLiteral("stop.fill"), QRectF(0, 0, 60, 30), Qt::black);
        });
        // A 30 px square centred in the 60 px box: nothing in the outer 15 px.
        for (int y = 0; y < 30; ++y) {
            // The square covers x 15 to 44, so columns 5 and 55 lie in the left and right margins.
            QCOMPARE(qAlpha(image.pixel(5, y)), 0);
            QCOMPARE(qAlpha(image.pixel(55, y)), 0);
        }
        // The centre must be filled, or a picture with nothing drawn would pass the margin checks.
        QCOMPARE(qAlpha(image.pixel(30, 15)), 255);
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(SymbolsTest)
#include "tst_symbols.moc"
