#include "core/hiddencharacters.h"
#include "store/commandpreview.h"
#include "theme/themefont.h"

#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <QtTest>

#include <unicode/uchar.h>

// Every character a preview shows as itself leaves ink where it stands and
// moves the pen forward, in the preview's font with this machine's
// fallbacks; those that would draw nothing (or pull the text after them
// back over what came before) are marked instead.
class PreviewInkTest : public QObject
{
    Q_OBJECT

    static inline QtMessageHandler s_next = nullptr;

    // The preview's own layout of a text: one line, left to right.
    struct Drawn
    {
        qreal advance = 0;
        QRectF ink; // empty when no glyph leaves any
    };
    static Drawn layOut(const QString &text, const QFont &font)
    {
        QTextLayout layout(text, font);
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(1e6);
        layout.endLayout();
        Drawn drawn;
        drawn.advance = line.horizontalAdvance();
        for (const QGlyphRun &run : layout.glyphRuns()) {
            const QRawFont raw = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> places = run.positions();
            for (qsizetype i = 0; i < glyphs.size(); ++i) {
                QRectF box = raw.pathForGlyph(glyphs.at(i)).boundingRect();
                if (box.isEmpty()) {
                    // A bitmap glyph has no outline: its coverage counts.
                    const QImage coverage = raw.alphaMapForGlyph(glyphs.at(i));
                    bool inked = false;
                    for (int y = 0; y < coverage.height() && !inked; ++y)
                        for (int x = 0; x < coverage.width() && !inked; ++x)
                            inked = qAlpha(coverage.pixel(x, y)) > 0 || qGray(coverage.pixel(x, y)) > 0;
                    if (!inked)
                        continue;
                    box = QRectF(0, 0, 1, 1);
                }
                drawn.ink |= box.translated(places.at(i));
            }
        }
        return drawn;
    }

    // The text drawn as the preview draws it, black on white.
    static QImage drawn(const QString &text, const QFont &font)
    {
        QTextLayout layout(text, font);
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        layout.createLine().setLineWidth(1e6);
        layout.endLayout();
        QImage image(96, 96, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        layout.draw(&painter, QPointF(32, 24));
        return image;
    }

    static QString hex(char32_t c) { return HiddenCharacters::mark(c); }

private slots:
    void initTestCase()
    {
        // Fonts without tables for a script say so once per character.
        s_next = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (!message.startsWith(QLatin1String("OpenType support missing")))
                s_next(type, context, message);
        });
    }

    // The check sees what draws nothing: these would pass as shown text
    // unmarked.
    void theCheckSeesWhatDrawsNothing()
    {
        const QFont font = ThemeFont::mono(12.5);
        QVERIFY(layOut(QString(QChar(0x2800)), font).ink.isEmpty());
        QVERIFY(layOut(QString(QChar(0x00A0)), font).ink.isEmpty());
        QVERIFY(layOut(QString(QChar(0xFFFC)), font).advance <= 0);
        QVERIFY(!layOut(QStringLiteral("x"), font).ink.isEmpty());
        QVERIFY(layOut(QStringLiteral("x"), font).advance > 0);
        QCOMPARE(drawn(QStringLiteral("o"), font), drawn(QStringLiteral("o"), font));
        QVERIFY(drawn(QStringLiteral("o") + QChar(0x0301), font) != drawn(QStringLiteral("o"), font));
    }

    // The characters a run of blanks or a hidden run can hold are marked
    // one by one: nothing of them is left to draw nothing.
    void everyCharacterDrawsOrIsMarked_data()
    {
        QTest::addColumn<qreal>("size");
        // The notch card's and the Sessions row's command sizes.
        QTest::newRow("card") << 12.5;
        QTest::newRow("row") << 13.0;
    }
    void everyCharacterDrawsOrIsMarked()
    {
        QFETCH(qreal, size);
        const QFont font = ThemeFont::mono(size);
        const QImage letter = drawn(QStringLiteral("o"), font);
        QStringList blank;
        qsizetype checked = 0;
        for (char32_t c = 0x21; c <= 0x10FFFF; ++c) {
            const int8_t type = u_charType(UChar32(c));
            if (type == U_UNASSIGNED || type == U_SURROGATE || HiddenCharacters::isMarked(c))
                continue;
            ++checked;
            const QString alone = QString::fromUcs4(&c, 1);
            if (HiddenCharacters::isCombining(c)) {
                // A mark draws on the letter before it: it must add ink there.
                if (drawn(QStringLiteral("o") + alone, font) == letter)
                    blank << hex(c) + QStringLiteral(" (no ink on a letter)");
                continue;
            }
            const Drawn drawn = layOut(alone, font);
            if (drawn.ink.isEmpty())
                blank << hex(c) + QStringLiteral(" (no ink)");
            else if (drawn.advance <= 0)
                blank << hex(c) + QStringLiteral(" (advance %1)").arg(drawn.advance);
        }
        QVERIFY(checked > 100000);
        QVERIFY2(blank.isEmpty(), qPrintable(QStringLiteral("%1 characters draw nothing and are not marked: %2")
                                                 .arg(blank.size())
                                                 .arg(blank.mid(0, 400).join(u' '))));
    }
};

QTEST_MAIN(PreviewInkTest)
#include "tst_previewink.moc"
