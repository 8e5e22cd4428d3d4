/*
 * Tests how a view of long text cuts it into rows, wraps anew and paints. The first slot calls the
 * static wrapRows with no widget, so rows are compared as plain lists of start offsets. The later
 * slots build views, show them and read back rowStarts or the painted pixels. Nothing is shared
 * between slots, so each can run alone.
 */
#include "theme/longtextview.h"

#include "store/sessiontexts.h"
#include "theme/themefont.h"

#include <QApplication>
#include <QtTest>

#include <vector>

using Rows = std::vector<qsizetype>;

class TestLongTextView : public QObject
{
    Q_OBJECT
private slots:
    void wrapsByColumns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("columns");
        QTest::addColumn<Rows>("starts");
        QTest::newRow("empty") << "" << 4 << Rows{0};
        QTest::newRow("fits") << "abcd" << 4 << Rows{0};
        QTest::newRow("wraps") << "abcdefghij" << 4 << Rows{0, 4, 8};
        // Offsets count the feeds too: the feeds sit at 2, 5 and 6, so rows start at 0, 3, 6 and
        // 7, and the row at 6 is empty.
        QTest::newRow("line feeds end rows") << "ab\ncd\n\nef" << 4 << Rows{0, 3, 6, 7};
        // The feed at offset 4 belongs to the full row before it. Wrapping first and ending the
        // row afterwards would add an empty row at 4.
        QTest::newRow("feed right at the edge") << "abcd\nef" << 4 << Rows{0, 5};
        QTest::newRow("tab to the next stop") << "a\tb" << 8 << Rows{0, 2};
        QTest::newRow("tab within the row") << "a\tb" << 10 << Rows{0};
        // The emoji is two UTF-16 units, at 2 and 3, but takes one column. Counting units would
        // start a row at 3, inside the pair.
        QTest::newRow("pair kept whole") << QString::fromUtf8("ab😀c") << 3 << Rows{0, 4};
        // Zero columns still puts one character in a row, so the wrapping moves forward and ends.
        QTest::newRow("no columns") << "abc" << 0 << Rows{0, 1, 2};
    }
    void wrapsByColumns()
    {
        QFETCH(QString, text);
        QFETCH(int, columns);
        QFETCH(Rows, starts);
        QCOMPARE(LongTextView::wrapRows(text, columns), starts);
    }

    // Megabytes of text: rows are found once per width, and a paint draws
    // only the rows in sight.
    void showsMegabytesAndScrollsToTheEnd()
    {
        LongTextView view;
        view.resize(300, 200);
        const QString text = QString(3'000'000, u'x') + "\nthe end";
        view.setText(text);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(view.rowStarts().size() > 10'000);
        // The last seven characters follow a line feed, so they start a row of their own at any
        // width that holds them.
        QCOMPARE(view.rowStarts().back(), text.size() - 7);
        view.grab();
        // A wider view wraps anew, at its new width.
        const size_t narrowRows = view.rowStarts().size();
        view.resize(600, 200);
        // Twice the width should about halve the rows; two thirds leaves room for margins that do
        // not grow. The check retries, so the new wrap may come after the resize.
        QTRY_VERIFY(view.rowStarts().size() < narrowRows * 2 / 3);
        QCOMPARE(view.rowStarts().back(), text.size() - 7);
    }

    // The whole command shows its marks in the mark colour, and right-to-left
    // letters move nothing around them, as the short preview does.
    void marksAndRightToLeftRunsAsInThePreview()
    {
        const QColor markColor(255, 0, 0);
        const auto rendered = [&](const QString &text, const HiddenCharacters::Spans &marks) {
            LongTextView view;
            view.setFont(ThemeFont::mono(13));
            view.setTextColor(Qt::black);
            view.setMarkColor(markColor);
            view.resize(420, 80);
            view.setText(text, marks);
            view.show();
            QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            view.render(&image);
            return image;
        };
        const auto hasColour = [](const QImage &image, const QColor &colour) {
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixelColor(x, y) == colour)
                        return true;
            return false;
        };
        HiddenCharacters::Spans marks;
        const QString shown = SessionTexts::visibleMarks("r\u200Bm -rf ~\n\tls" + QString(40, QChar(0x034F)), &marks);
        // One zero width space and forty U+034F make 41; the line feed and the tab add none.
        QCOMPARE(marks.size(), 41); // shown whole: every hidden character its own mark
        QVERIFY(hasColour(rendered(shown, marks), markColor));
        // Without the spans the same text shows no red, so the red above comes from the marks and
        // not from the text itself.
        QVERIFY(!hasColour(rendered(shown, {}), markColor));

        const QString command = QString::fromUtf8("echo א 10 20 ב; kill -9 1 2");
        const QImage isolated = rendered(command, {});
        // LEFT-TO-RIGHT OVERRIDE: every character in the order typed.
        QCOMPARE(isolated, rendered(QChar(0x202D) + command + QChar(0x202C), {}));
    }
};

QTEST_MAIN(TestLongTextView)
#include "tst_longtextview.moc"
