/*
 * Pins the theme's colours, gradient, opacity arithmetic and fonts to exact values, so that a
 * change to one of them shows up as a failing test. The colours are a table of function pointers,
 * each called and compared with its value; the other slots call the helpers directly. A colour
 * changed on purpose must be changed here as well.
 */
#include "theme/ds.h"
#include "theme/themefont.h"

#include <QFontInfo>
#include <QtTest>

using ColorFn = QColor (*)();
// Lets a function pointer travel as a column of test data. It has to stand at file scope, ahead of
// the addColumn call that uses it.
Q_DECLARE_METATYPE(ColorFn)

class PaletteTest : public QObject
{
    Q_OBJECT
private slots:
    void colors_data()
    {
        QTest::addColumn<ColorFn>("color");
        QTest::addColumn<QColor>("expected");
        // Splits a value such as 0xF2651C into F2, 65 and 1C. The top part is not masked, so the
        // value must have no alpha byte.
        const auto rgb = [](quint32 v) { return QColor::fromRgb(v >> 16, (v >> 8) & 0xFF, v & 0xFF); };
        const auto black = [](int alpha) { return QColor(0, 0, 0, alpha); };
        const auto white = [](int alpha) { return QColor(255, 255, 255, alpha); };
        // The cast gives the entry exactly the type of its column, which Qt Test checks when the
        // row is filled.
        QTest::newRow("window") << ColorFn(DS::window) << rgb(0xEDEDED);
        QTest::newRow("panel") << ColorFn(DS::panel) << rgb(0xF7F7F7);
        QTest::newRow("card") << ColorFn(DS::card) << rgb(0xFFFFFF);
        QTest::newRow("cardOuter") << ColorFn(DS::cardOuter) << rgb(0xF3F3F3);
        QTest::newRow("border") << ColorFn(DS::border) << black(18);
        QTest::newRow("hairline") << ColorFn(DS::hairline) << black(18);
        QTest::newRow("text") << ColorFn(DS::text) << rgb(0x111111);
        QTest::newRow("muted") << ColorFn(DS::muted) << rgb(0x6B6B6B);
        QTest::newRow("faint") << ColorFn(DS::faint) << rgb(0xA3A3A3);
        QTest::newRow("track") << ColorFn(DS::track) << rgb(0xEBEBEB);
        QTest::newRow("ink") << ColorFn(DS::ink) << rgb(0x111111);
        QTest::newRow("brand") << ColorFn(DS::brand) << rgb(0xF2651C);
        QTest::newRow("brandDeep") << ColorFn(DS::brandDeep) << rgb(0xD9480F);
        QTest::newRow("peach") << ColorFn(DS::peach) << rgb(0xF9B48C);
        QTest::newRow("green") << ColorFn(DS::green) << rgb(0x2BA36F);
        QTest::newRow("greenSoft") << ColorFn(DS::greenSoft) << rgb(0xE3F5EA);
        QTest::newRow("red") << ColorFn(DS::red) << rgb(0xE04B4B);
        QTest::newRow("redSoft") << ColorFn(DS::redSoft) << rgb(0xFCE8E6);
        QTest::newRow("orange") << ColorFn(DS::orange) << rgb(0xF2651C);
        QTest::newRow("orangeSoft") << ColorFn(DS::orangeSoft) << rgb(0xFFEADB);
        QTest::newRow("blue") << ColorFn(DS::blue) << rgb(0x5B6CF0);
        QTest::newRow("blueSoft") << ColorFn(DS::blueSoft) << rgb(0xE9EBFE);
        QTest::newRow("teal") << ColorFn(DS::teal) << rgb(0x33A999);
        QTest::newRow("olive") << ColorFn(DS::olive) << rgb(0x9AA83C);
        QTest::newRow("amber") << ColorFn(DS::amber) << rgb(0xF0B43C);
        QTest::newRow("notchCard") << ColorFn(DS::notchCard) << white(15);
        QTest::newRow("notchText") << ColorFn(DS::notchText) << white(235);
        QTest::newRow("notchMuted") << ColorFn(DS::notchMuted) << white(128);
        QTest::newRow("notchFaint") << ColorFn(DS::notchFaint) << white(82);
    }
    void colors()
    {
        QFETCH(ColorFn, color);
        QFETCH(QColor, expected);
        const QColor actual = color();
        // Compares the 8-bit channels with alpha, so the see-through blacks and whites are told
        // apart by their alpha alone.
        QCOMPARE(actual.rgba(), expected.rgba());
        // A colour held as HSV could give the same channels, so the kind of colour is checked
        // separately.
        QCOMPARE(actual.spec(), QColor::Rgb);
    }

    void heroGradientRunsCornerToCorner()
    {
        // Starts away from the origin and is not square, so a gradient that ignored the offset or
        // mixed up the sides would miss the corners (10, 20) and (310, 140).
        const QRectF rect(10, 20, 300, 120);
        const QLinearGradient gradient = DS::heroGradient(rect);
        QCOMPARE(gradient.start(), rect.topLeft());
        QCOMPARE(gradient.finalStop(), rect.bottomRight());
        const QGradientStops stops = gradient.stops();
        QCOMPARE(stops.size(), 2);
        QCOMPARE(stops[0].first, 0.0);
        QCOMPARE(stops[0].second.rgba(), QColor(0x2A, 0x2A, 0x2A).rgba());
        QCOMPARE(stops[1].first, 1.0);
        QCOMPARE(stops[1].second.rgba(), QColor(0x11, 0x11, 0x11).rgba());
    }

    void withOpacityMultiplies()
    {
        // 0.12 of 255 is 30.6, which rounds to 31. The next line starts from a colour that already
        // has alpha 18: half of it is 9, where replacing the alpha would give 128.
        QCOMPARE(DS::withOpacity(DS::green(), 0.12).alpha(), 31);
        QCOMPARE(DS::withOpacity(DS::border(), 0.5).alpha(), 9);
        QCOMPARE(DS::fromRgb(0xFFD97757).rgba(), QColor(0xD9, 0x77, 0x57).rgba());
    }

    // A spring past its end hands in a little more than 1 or less than 0:
    // the colour stays whole or clear, with no warning.
    void withOpacityKeepsOvershootInRange_data()
    {
        QTest::addColumn<qreal>("opacity");
        QTest::addColumn<int>("alpha");
        // 1.018 times 255 would be about 260, past what a channel holds, so it must stop at 255.
        QTest::newRow("past whole") << 1.018 << 255;
        QTest::newRow("past clear") << -0.0008 << 0;
    }
    void withOpacityKeepsOvershootInRange()
    {
        QFETCH(qreal, opacity);
        QFETCH(int, alpha);
        // Must come before the call, since it applies to warnings logged from here on. A right
        // alpha with a warning from Qt still fails.
        QTest::failOnWarning(QRegularExpression("setAlphaF"));
        QCOMPARE(DS::withOpacity(DS::green(), opacity).alpha(), alpha);
    }

    // The fonts are named, installed families, so text renders alike everywhere.
    void fontsAreInstalledFamilies()
    {
        // QFontInfo tells which font was really found, not the one asked for, so a missing family
        // fails here instead of being quietly replaced.
        const QFontInfo text(ThemeFont::system(13, QFont::Medium));
        QCOMPARE(text.family(), QStringLiteral("Inter"));
        QCOMPARE(QFontInfo(ThemeFont::rounded(13, QFont::DemiBold)).family(), QStringLiteral("Inter"));
        QCOMPARE(QFontInfo(ThemeFont::mono(11.5)).family(), QStringLiteral("DejaVu Sans Mono"));
        // The size asked for is scaled to points: 12.5 becomes 9.375, and the fraction must
        // survive.
        QCOMPARE(ThemeFont::system(12.5).pointSizeF(), 12.5 * 0.75);
        QCOMPARE(ThemeFont::system(12, QFont::DemiBold).weight(), QFont::DemiBold);
    }
};

QTEST_MAIN(PaletteTest)
#include "tst_palette.moc"
