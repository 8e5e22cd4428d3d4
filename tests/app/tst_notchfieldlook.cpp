// A notch text field as the application shows it: inside the real notch
// panel (whose tooltips are styled), under the light application palette that
// main() sets for menus and dialogs. The field stays a dark well with light
// text and a faint placeholder, never a white box.
#include "dashboard/dashboardview.h"
#include "notch/notchfield.h"
#include "notch/notchpanel.h"
#include "theme/ds.h"

#include <QApplication>
#include <QtTest>

namespace {
// The panel's backdrop where the tabs lie, nearly black.
const QColor kBackdrop(12, 12, 12);

QImage shot(QWidget &panel, const QRect &area)
{
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(kBackdrop);
    panel.render(&image, {}, QRegion(area), QWidget::DrawChildren);
    return image;
}

// Pixels of the field's inside that stand out from its centre colour by more than a shade.
int markedPixels(const QImage &image, const QColor &well)
{
    int marked = 0;
    for (int y = 6; y < image.height() - 6; ++y)
        for (int x = 12; x < image.width() - 12; ++x)
            marked += qAbs(image.pixelColor(x, y).lightness() - well.lightness()) > 40;
    return marked;
}
}

class NotchFieldLookTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setPalette(DashboardView::lightPalette()); }

    void fieldIsADarkWellWithReadableText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("placeholder") << QString();
        QTest::newRow("typed text") << QStringLiteral("deploy staging");
    }
    void fieldIsADarkWellWithReadableText()
    {
        QFETCH(QString, typed);
        NotchPanel panel;
        auto *field = new NotchField(QStringLiteral("Action name"), false, &panel);
        field->setGeometry(40, 40, 260, 30);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // The look of a field without the keyboard: Tab reaches the field, so the
        // panel's activation hands it the focus, and a focused field draws its
        // caret in the text colour.
        QTRY_VERIFY(panel.isActiveWindow());
        field->clearFocus();
        field->setText(typed);

        const QImage image = shot(panel, field->geometry());
        const QColor well = image.pixelColor(image.width() - 20, image.height() / 2);
        // Black at 25 % over the dark backdrop: darker still, nowhere near white.
        QVERIFY2(well.lightness() < 30, qPrintable(well.name()));
        // The text (or the placeholder) shows on it.
        QVERIFY2(markedPixels(image, well) > 20, "nothing readable in the field");
        // Typed text is the notch's text colour, the placeholder its faint one.
        const QColor expected = typed.isEmpty() ? DS::notchFaint() : DS::notchText();
        QCOMPARE(field->palette().color(typed.isEmpty() ? QPalette::PlaceholderText : QPalette::Text), expected);
        int brightest = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 12; x < image.width() / 2; ++x)
                brightest = qMax(brightest, image.pixelColor(x, y).lightness());
        const int shown = qRound(expected.alphaF() * expected.lightness() + (1 - expected.alphaF()) * well.lightness());
        QVERIFY2(qAbs(brightest - shown) < 40,
                 qPrintable(QString("brightest %1, expected about %2").arg(brightest).arg(shown)));
    }
};

QTEST_MAIN(NotchFieldLookTest)
#include "tst_notchfieldlook.moc"
