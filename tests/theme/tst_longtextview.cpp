#include "theme/longtextview.h"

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
        QTest::newRow("line feeds end rows") << "ab\ncd\n\nef" << 4 << Rows{0, 3, 6, 7};
        QTest::newRow("feed right at the edge") << "abcd\nef" << 4 << Rows{0, 5};
        QTest::newRow("tab to the next stop") << "a\tb" << 8 << Rows{0, 2};
        QTest::newRow("tab within the row") << "a\tb" << 10 << Rows{0};
        QTest::newRow("pair kept whole") << QString::fromUtf8("ab😀c") << 3 << Rows{0, 4};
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
        QCOMPARE(view.rowStarts().back(), text.size() - 7);
        view.grab();
        // A wider view wraps anew, at its new width.
        const size_t narrowRows = view.rowStarts().size();
        view.resize(600, 200);
        QTRY_VERIFY(view.rowStarts().size() < narrowRows * 2 / 3);
        QCOMPARE(view.rowStarts().back(), text.size() - 7);
    }
};

QTEST_MAIN(TestLongTextView)
#include "tst_longtextview.moc"
