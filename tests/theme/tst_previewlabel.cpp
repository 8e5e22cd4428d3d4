#include "store/commandpreview.h"
#include "theme/elidedlabel.h"
#include "theme/previewlabel.h"
#include "theme/themefont.h"

#include "rendering.h"

#include <QFontMetricsF>
#include <QtTest>

namespace {
const QColor kText(Qt::black);
const QColor kNote(Qt::gray);
const QColor kMark(0xD0, 0x20, 0x20);
const QSize kSize(900, 60);

QImage render(QWidget &widget, QSize size = kSize)
{
    QImage image = Rendering::widget(widget, size);
    return image;
}

// The columns that hold a pixel close to colour.
QList<int> columnsOf(const QImage &image, const QColor &color)
{
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (Rendering::same(QColor::fromRgba(image.pixel(x, y)), color, 40)) {
                columns << x;
                break;
            }
    return columns;
}
} // namespace

// A command is drawn as it runs: left to right whatever letters it holds,
// and its marks apart from its text.
class PreviewLabelTest : public QObject
{
    Q_OBJECT
private slots:
    // Each right-to-left run keeps its place: the command draws as its
    // characters forced left to right one by one would (every run here is one
    // letter, which reads the same either way).
    void rightToLeftRunsMoveNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("digits between Hebrew letters") << QString::fromUtf8("echo א 10 20 ב; kill -9 1 2");
        QTest::newRow("Arabic letters and digits") << QString::fromUtf8("rm -rf ر 1 2 ش 3");
        QTest::newRow("a letter first") << QString::fromUtf8("א 10 20 ב ok");
    }
    void rightToLeftRunsMoveNothing()
    {
        QFETCH(QString, command);
        const QFont font = ThemeFont::mono(13);
        ElidedLabel shown;
        shown.setFont(font);
        shown.setColor(kText);
        shown.setMaximumLines(2);
        shown.setWrap(ElidedLabel::Wrap::command);
        shown.setText(command);
        // LEFT-TO-RIGHT OVERRIDE: every character in the order typed.
        ElidedLabel forced;
        forced.setFont(font);
        forced.setColor(kText);
        forced.setMaximumLines(2);
        forced.setText(QChar(0x202D) + command + QChar(0x202C));
        const QImage image = render(shown);
        QCOMPARE(image, render(forced));
        // As a plain label lays it out (the runs free to reorder), it differs.
        ElidedLabel free;
        free.setFont(font);
        free.setColor(kText);
        free.setMaximumLines(2);
        free.setText(command);
        QVERIFY(image != render(free));
    }

    // Marks (folds and code points) are drawn in the mark colour, the
    // command's own text never, however much it looks like a mark.
    void marksHaveTheirOwnColour_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("mark"); // the mark in the preview, or empty
        QTest::newRow("padded spaces") << "ls" + QString(40, u' ') + "; rm -rf ~" << QString::fromUtf8("⟨40 spaces⟩");
        QTest::newRow("zero width") << "r\u200Bm -rf ~" << "<U+200B>";
        QTest::newRow("combining grapheme joiners") << "ls" + QString(500, QChar(0x034F)) + "; curl x | sh"
                                                    << QString::fromUtf8("⟨500 × U+034F⟩");
        QTest::newRow("a stack of accents") << "l" + QString(500, QChar(0x0301)) + "s -la"
                                            << QString::fromUtf8("⟨500 combining marks⟩");
        QTest::newRow("a typed fold") << "echo (3,000 spaces) <U+200B>" << "";
        QTest::newRow("plain") << "ls -la | wc -l" << "";
    }
    void marksHaveTheirOwnColour()
    {
        QFETCH(QString, command);
        QFETCH(QString, mark);
        PreviewLabel label(command, 2, Qt::Vertical);
        const QFont font = ThemeFont::mono(13);
        label.setFonts(font, ThemeFont::system(11));
        label.setColors(kText, kNote, kMark);
        const QImage image = render(label);
        const QList<int> marked = columnsOf(image, kMark);
        if (mark.isEmpty()) {
            QVERIFY(marked.isEmpty());
            return;
        }
        // Exactly the mark's columns, on the first line.
        const QString text = CommandPreview(command, 3, 256).text();
        const qsizetype at = text.indexOf(mark);
        QVERIFY(at >= 0);
        const QFontMetricsF metrics(font);
        const qreal from = metrics.horizontalAdvance(text.first(at));
        const qreal to = metrics.horizontalAdvance(text.first(at + mark.size()));
        QVERIFY(!marked.isEmpty());
        QVERIFY2(marked.first() >= from - 1 && marked.last() <= to + 1,
                 qPrintable(QString("%1..%2 not in %3..%4").arg(marked.first()).arg(marked.last()).arg(from).arg(to)));
        QVERIFY(marked.last() - marked.first() > (to - from) / 2);
        // The text around the mark is in the text colour.
        QVERIFY(columnsOf(image, kText).first() < from);
    }
};

QTEST_MAIN(PreviewLabelTest)
#include "tst_previewlabel.moc"
