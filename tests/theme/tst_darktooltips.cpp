// Tooltips of widgets inside a dark window take its dark look; everywhere
// else they keep the application's light tooltip palette, also when a tip
// that is still showing is reused for a widget of the other kind.
#include "theme/darktooltips.h"
#include "theme/ds.h"
#include "theme/outsidetext.h"

#include <QApplication>
#include <QLabel>
#include <QToolTip>
#include <QtTest>

namespace {
// Qt's tip widget is a private class, so it is looked up by class name among the top-level
// widgets. A hidden tip can outlive its display, hence the test for visibility. Returns null when
// no tip is showing.
QWidget *shownTip()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            return w;
    return nullptr;
}

// What lookOf() reads from a picture of a tip: two sampled colours and two pixel counts.
struct TipLook
{
    QColor fill;     // just inside the border
    QColor border;   // the left edge, half-way down
    int lightText = 0;
    int darkText = 0;
};

// Pixels within 3 px of the edge are left out so that the border is not counted as text. Lightness
// from 70 to 190 counts as neither kind, which drops most blurred glyph edges. The background is
// counted too: on a dark tip it falls into darkText, so only the count that contrasts with the
// fill says anything about the text.
TipLook lookOf(QWidget *tip)
{
    const QImage image = tip->grab().toImage();
    TipLook look;
    look.fill = image.pixelColor(2, image.height() / 2);
    look.border = image.pixelColor(0, image.height() / 2);
    for (int y = 3; y < image.height() - 3; ++y) {
        for (int x = 3; x < image.width() - 3; ++x) {
            const int lightness = image.pixelColor(x, y).lightness();
            look.lightText += lightness > 190;
            look.darkText += lightness < 70;
        }
    }
    return look;
}
}

class DarkToolTipsTest : public QObject
{
    Q_OBJECT

    QWidget m_darkWindow, m_lightWindow;
    // The labels are children of the two windows, which delete them.
    QLabel *m_inDark = nullptr, *m_inLight = nullptr;

    // Returns the visible tip or null, so callers check it before use. The widget belongs to Qt
    // and may be reused by the next call. It is polished here so that its style is in place before
    // a test grabs or measures it.
    QWidget *showTipFor(QWidget *target, const QString &text)
    {
        QToolTip::showText(target->mapToGlobal(QPoint(4, 4)), OutsideText::toolTip(text), target);
        QWidget *tip = shownTip();
        if (tip)
            tip->ensurePolished();
        return tip;
    }

private slots:
    void initTestCase()
    {
        // The application's light tooltip palette, as the app sets it.
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::ToolTipBase, DS::card());
        palette.setColor(QPalette::ToolTipText, DS::text());
        QApplication::setPalette(palette);
        // QToolTip keeps a palette of its own, so it is set beside the application's.
        QToolTip::setPalette(palette);

        DarkToolTips::apply(&m_darkWindow);
        m_inDark = new QLabel(QStringLiteral("dark"), &m_darkWindow);
        m_inLight = new QLabel(QStringLiteral("light"), &m_lightWindow);
        for (QWidget *window : {&m_darkWindow, &m_lightWindow}) {
            window->resize(200, 100);
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
        }
    }

    void cleanup()
    {
        QToolTip::hideText();
        // hideText() may leave the tip up for a moment. Without the wait the next test could be
        // handed this tip instead of a fresh one.
        QTRY_VERIFY(!shownTip());
    }

    void insideADarkWindowTheTipIsDark()
    {
        QWidget *tip = showTipFor(m_inDark, QStringLiteral("~/src/<web> & more"));
        QVERIFY(tip);
        const TipLook look = lookOf(tip);
        QVERIFY2(look.fill.lightness() < 50, qPrintable(look.fill.name()));
        // The border must stand out from the fill yet stay subdued: with a fill of lightness 30 it
        // has to lie between 51 and 149.
        QVERIFY2(look.border.lightness() > look.fill.lightness() + 20, qPrintable(look.border.name()));
        QVERIFY2(look.border.lightness() < 150, qPrintable(look.border.name()));
        QVERIFY(look.lightText > 10);
    }

    void elsewhereTheTipKeepsTheLightPalette()
    {
        QWidget *tip = showTipFor(m_inLight, QStringLiteral("Open Terminal here"));
        QVERIFY(tip);
        const TipLook look = lookOf(tip);
        QCOMPARE(look.fill, DS::card());
        QVERIFY(look.darkText > 10);
    }

    // Short tips stay on one line wherever they show; a long one wraps
    // rather than run across the screen.
    void shortTipsKeepToOneLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::newRow("stop tip") << QStringLiteral("Stop server (pid 4194302)") << 1;
        QTest::newRow("path") << QStringLiteral("~/src/web/packages/app-shell/src") << 1;
        QTest::newRow("two short lines") << QStringLiteral("first line\nsecond line") << 2;
        // The phrase repeated 8 times makes 231 characters. How many lines that takes depends on
        // the font, so -1 asks for more than one.
        QTest::newRow("long prompt") << QString("make the build faster please ").repeated(8).trimmed() << -1;
    }
    void shortTipsKeepToOneLine()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        for (QLabel *target : {m_inDark, m_inLight}) {
            const auto heightOf = [&](const QString &tipText) {
                QWidget *tip = showTipFor(target, tipText);
                const int height = tip ? tip->height() : -1;
                QToolTip::hideText();
                return height;
            };
            const int oneLine = heightOf(QStringLiteral("Stop"));
            const int height = heightOf(text);
            QVERIFY(oneLine > 0 && height > 0);
            const int lineHeight = QFontMetrics(m_inDark->font()).lineSpacing();
            // Adding half a line before the integer division rounds to the nearest line count.
            // With a line height of 16, a one-line tip of 24 and a tip of 40, this is 1 + (16 + 8)
            // / 16 = 2. Padding cancels out because both heights contain it.
            const int shown = 1 + (height - oneLine + lineHeight / 2) / lineHeight;
            if (lines > 0)
                QCOMPARE(shown, lines);
            else
                QVERIFY2(shown > 1, qPrintable(QString::number(shown)));
            // The tip has to be gone before the loop turns to the other window, so that the second
            // target does not start with a reused one.
            QTRY_VERIFY(!shownTip());
        }
    }

    // A tip still on screen is reused for the next widget: it changes its look.
    void aReusedTipFollowsItsWidget()
    {
        QWidget *first = showTipFor(m_inDark, QStringLiteral("first"));
        QVERIFY(first);
        // There is no hideText() between these calls, so the earlier tip is still up when the next
        // one is asked for.
        QWidget *second = showTipFor(m_inLight, QStringLiteral("second"));
        QVERIFY(second);
        QCOMPARE(lookOf(second).fill, DS::card());
        QWidget *third = showTipFor(m_inDark, QStringLiteral("third"));
        QVERIFY(third);
        QVERIFY2(lookOf(third).fill.lightness() < 50, qPrintable(lookOf(third).fill.name()));
    }
};

QTEST_MAIN(DarkToolTipsTest)
#include "tst_darktooltips.moc"
