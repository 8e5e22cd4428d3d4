/*
 * Checks how an agent's icon is drawn: the tile colour, the placement of a logo, the symbol drawn
 * when no logo can be decoded, and how often a logo is decoded. The shipped table is compared row
 * by row. Since its rows carry no image, the logo tests build their own entry and hand it to the
 * painter together with a fresh cache, then sample single pixels of the resulting picture. Sample
 * points are worked out for a 40 px side, so changing that size means recomputing them.
 */
#include "theme/agenticon.h"
#include "theme/agentlogodata.h"
#include "theme/ds.h"
#include "theme/symbols.h"

#include "rendering.h"

#include <QBuffer>
#include <QtTest>

using Mode = AgentLogoData::Mode;
// Lets Mode be a test data column, since addColumn and QFETCH store values by metatype.
Q_DECLARE_METATYPE(Mode)

namespace {
// A plain red square drawing, made for these tests.
const QByteArray kRedSquareSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><rect width=\"10\" height=\"10\" "
    "fill=\"#ff0000\"/></svg>";

// Latin-1 loses nothing here, as base64 text is plain ASCII.
QString base64(const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); }

// Paints straight through AgentIcon::paint, without a widget, so a test can supply its own entry
// and read the decode count from its own cache afterwards.
QImage drawIcon(AgentKind agent, int side, const AgentLogoData::Entry *entry, AgentLogoCache &cache)
{
    return Rendering::paint(side, side, [&](QPainter &p) { AgentIcon::paint(p, QRectF(0, 0, side, side), agent, entry, cache); });
}

// Pixels nearer to white than to the tile colour beneath them.
int whitePixels(const QImage &image, const QRect &area, const QColor &tile = QColor(0xE8, 0x78, 0x4A))
{
    // A pixel counts when all three channels lie strictly above the midpoint between tile and 255.
    // For the default tile (232, 120, 74) the limits are 243, 187 and 164. A tile with a channel
    // at 255 would count nothing, since no value exceeds 255.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() > (tile.red() + 255) / 2 && c.green() > (tile.green() + 255) / 2
                && c.blue() > (tile.blue() + 255) / 2;
        }
    return count;
}
}

class AgentIconTest : public QObject
{
    Q_OBJECT
private slots:
    void logoTable_data()
    {
        QTest::addColumn<QString>("agent");
        QTest::addColumn<quint32>("tile");
        QTest::addColumn<Mode>("mode");
        const Mode pad = Mode::pad, bleed = Mode::bleed;
        // The u suffix matters: the literal must have the column's type, quint32, not int.
        QTest::newRow("claude") << "claude" << 0xD97757u << pad;
        QTest::newRow("codex") << "codex" << 0xFFFFFFu << bleed;
        QTest::newRow("aider") << "aider" << 0x14B014u << bleed;
        QTest::newRow("kiro") << "kiro" << 0x9046FFu << bleed;
        QTest::newRow("droid") << "droid" << 0x000000u << bleed;
        QTest::newRow("qwen") << "qwen" << 0x615CEDu << pad;
        QTest::newRow("crush") << "crush" << 0x6B50FFu << bleed;
        QTest::newRow("codebuddy") << "codebuddy" << 0x6C4DFFu << bleed;
        QTest::newRow("hermes") << "hermes" << 0xFFFFFFu << pad;
        QTest::newRow("roo") << "roo" << 0x000000u << pad;
    }
    void logoTable()
    {
        QFETCH(QString, agent);
        QFETCH(quint32, tile);
        QFETCH(Mode, mode);
        const auto kind = Agents::fromRawValue(agent);
        // QVERIFY leaves the function on failure, so the dereferences below run only with a known
        // agent.
        QVERIFY(kind);
        const auto &entries = AgentLogoData::entries();
        QVERIFY(entries.contains(*kind));
        QCOMPARE(entries[*kind].tile, tile);
        QCOMPARE(entries[*kind].mode, mode);
    }

    void everyAgentHasARowAndASymbol()
    {
        const auto &entries = AgentLogoData::entries();
        // Equal sizes, together with the lookup of each agent below, rule out surplus rows.
        QCOMPARE(entries.size(), Agents::allCases().size());
        for (AgentKind agent : Agents::allCases()) {
            QVERIFY(entries.contains(agent));
            // No brand artwork ships: every row is without an image.
            QVERIFY(entries[agent].base64.isEmpty());
            const QString symbol = Agents::symbol(agent);
            const auto entry = Symbols::entry(symbol);
            QVERIFY2(entry && QFile::exists(Symbols::resourcePath(*entry)), qPrintable(symbol));
        }
    }

    // Without a usable logo: the symbol in white on the agent's colour, corner
    // radius 0.24 × size, for every agent.
    void fallbackTile_data()
    {
        QTest::addColumn<AgentKind>("agent");
        for (AgentKind agent : Agents::allCases())
            QTest::newRow(qPrintable(Agents::rawValue(agent))) << agent;
    }
    void fallbackTile()
    {
        QFETCH(AgentKind, agent);
        AgentIcon icon(agent, 40);
        QCOMPARE(icon.sizeHint(), QSize(40, 40));
        const QImage image = Rendering::widget(icon, QSize(40, 40));
        const QColor color = DS::fromRgb(Agents::color(agent));
        // Both points lie midway along an edge, past the rounded corners and outside the glyph,
        // which starts about 8 px in.
        QCOMPARE_COLOR(image.pixelColor(20, 3), color);
        QCOMPARE_COLOR(image.pixelColor(3, 20), color);
        // Radius 9.6: clear at the very corner, filled 6 px in.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        // The centre of this pixel is about 11.5 px from the corner arc's centre at (9.6, 9.6),
        // beyond the radius; the margin of 40 allows for antialiasing.
        QVERIFY(qAlpha(image.pixel(1, 1)) < 40);
        QCOMPARE(qAlpha(image.pixel(6, 6)), 255);
        // The glyph: white, within the middle 58 % (23 px) of the tile.
        QVERIFY(whitePixels(image, QRect(8, 8, 24, 24), color) > 12);
        // This strip spans x 2 to 6, left of the glyph, so white here would mean a symbol drawn
        // too large or off centre.
        QCOMPARE(whitePixels(image, QRect(2, 2, 5, 36), color), 0);
    }

    void padAndBleedPlaceTheLogo()
    {
        AgentLogoCache cache;
        const AgentLogoData::Entry pad{0xD97757, Mode::pad, base64(kRedSquareSvg)};
        const QImage padded = drawIcon(AgentKind::claude, 40, &pad, cache);
        // Logo area 24 × 24, inset 8 px: tile colour outside it, logo inside.
        QCOMPARE_COLOR(padded.pixelColor(5, 20), QColor(0xD9, 0x77, 0x57));
        // The logo covers x 8 to 31, so 9 and 30 fall just inside it, while 5 and 33 fall outside.
        QCOMPARE_COLOR(padded.pixelColor(9, 20), QColor(Qt::red));
        QCOMPARE_COLOR(padded.pixelColor(30, 30), QColor(Qt::red));
        QCOMPARE_COLOR(padded.pixelColor(33, 20), QColor(0xD9, 0x77, 0x57));

        AgentLogoCache other;
        const AgentLogoData::Entry bleed{0xFFFFFF, Mode::bleed, base64(kRedSquareSvg)};
        const QImage filled = drawIcon(AgentKind::codex, 40, &bleed, other);
        QCOMPARE_COLOR(filled.pixelColor(3, 20), QColor(Qt::red));
        QCOMPARE_COLOR(filled.pixelColor(20, 2), QColor(Qt::red));
        // A bleed logo fills the tile but is still cut to its rounded corners.
        QCOMPARE(qAlpha(filled.pixel(0, 0)), 0);
    }

    void pngLogo()
    {
        QImage logo(4, 4, QImage::Format_ARGB32);
        logo.fill(QColor(0x00, 0x80, 0xFF));
        QByteArray png;
        // QBuffer writes directly into the byte array, so png is complete after save without
        // closing the buffer.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        logo.save(&buffer, "PNG");
        AgentLogoCache cache;
        const AgentLogoData::Entry entry{0x6B50FF, Mode::bleed, base64(png)};
        QCOMPARE_COLOR(drawIcon(AgentKind::crush, 40, &entry, cache).pixelColor(20, 20), QColor(0x00, 0x80, 0xFF));
    }

    void unusableLogoFallsBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not base64") << "this is *not* base64!";
        QTest::newRow("empty") << "";
        // This row and the next are valid base64, so they get past the text decoding and fail only
        // as images.
        QTest::newRow("base64 of text") << base64("hello, no image here");
        QTest::newRow("broken svg") << base64("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect");
    }
    void unusableLogoFallsBack()
    {
        QFETCH(QString, text);
        AgentLogoCache cache;
        const AgentLogoData::Entry entry{0xD97757, Mode::pad, text};
        const QImage image = drawIcon(AgentKind::claude, 40, &entry, cache);
        // The expected colour is the agent's own, not the entry's tile 0xD97757: a fallback
        // ignores the entry's colour as well as its image.
        QCOMPARE_COLOR(image.pixelColor(20, 3), QColor(0xE8, 0x78, 0x4A));
        QVERIFY(whitePixels(image, QRect(8, 8, 24, 24)) > 12);
        // Not remembered: the next drawing tries again.
        drawIcon(AgentKind::claude, 40, &entry, cache);
        // The count covers attempts, not successes: two drawings give two, even for the empty
        // text.
        QCOMPARE(cache.decodeCount(), 2);
    }

    void logoDecodesOnce()
    {
        AgentLogoCache cache;
        const AgentLogoData::Entry entry{0x000000, Mode::pad, base64(kRedSquareSvg)};
        // Five drawings at four different sizes share one decode, so the cached logo must serve
        // sizes larger than the one it was first drawn at, here 18 and then 64.
        for (int size : {18, 40, 12, 64, 40})
            drawIcon(AgentKind::cursor, size, &entry, cache);
        QCOMPARE(cache.decodeCount(), 1);
    }
};

// Supplies the application object that the widget in fallbackTile needs. The moc include after it
// is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(AgentIconTest)
#include "tst_agenticon.moc"
