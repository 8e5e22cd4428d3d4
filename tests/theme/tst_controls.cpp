/*
 * Tests the theme's small widgets by drawing them into images and sampling pixels, and by driving
 * them with simulated clicks, key presses and changes of visibility. QtTest calls the private
 * slots in turn, and runs a slot that has a matching _data slot once for each row added there. The
 * look tests compare single pixels with the DS colours, or count pixels over an area where text
 * and marks rule out exact positions. The animation tests need an exposed window and a running
 * event loop. Widgets are local to a slot, so the slots pass no state to one another.
 */
#include "theme/checkbox.h"
#include "theme/ds.h"
#include "theme/spinner.h"
#include "theme/textfield.h"
#include "theme/toggleswitch.h"

#include "rendering.h"

#include <QSignalSpy>
#include <QtTest>

// Lets a Spinner::Size travel in a QVariant, which is how spinnerLook_data() hands its column to
// QFETCH. It has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Spinner::Size)

namespace {
// QRect's bottom() and right() name the last row and column inside the area, hence <= in both
// loops: QRect(4, 4, 8, 8) runs from 4 to 11 and visits 64 pixels. The area must lie within the
// image.
int countPixels(const QImage &image, const QRect &area, const std::function<bool(const QColor &)> &match)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += match(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

// The alpha test is needed because a fully transparent pixel can read as black, with lightness 0,
// and would otherwise count as dark.
bool isDark(const QColor &c) { return c.alpha() > 200 && c.lightness() < 100; }
bool isWhite(const QColor &c) { return c.alpha() > 240 && c.lightness() > 235; }
}

class ControlsTest : public QObject
{
    Q_OBJECT
private slots:
    // A field too narrow for its placeholder's example drops the example
    // rather than showing the placeholder cut; its name keeps the whole.
    void placeholderDropsItsExampleWhereNarrow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("shown");
        QTest::newRow("wide") << 400 << "Command (e.g. pnpm dev)";
        QTest::newRow("narrow") << 150 << "Command";
    }
    void placeholderDropsItsExampleWhereNarrow()
    {
        QFETCH(int, width);
        QFETCH(QString, shown);
        TextField field(QFont(), QStringLiteral("Command (e.g. pnpm dev)"));
        field.resize(width, field.sizeHint().height());
        // A hidden widget gets its resize event when it is shown, so the placeholder is read after
        // show() and not straight after resize().
        field.show();
        QCOMPARE(field.placeholderText(), shown);
        QCOMPARE(field.accessibleName(), QStringLiteral("Command (e.g. pnpm dev)"));
        QVERIFY(QFontMetricsF(field.font()).horizontalAdvance(shown) <= width);
    }

    void switchLook_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("off") << false << true;
        QTest::newRow("on") << true << true;
        QTest::newRow("on, disabled") << true << false;
    }
    void switchLook()
    {
        QFETCH(bool, checked);
        QFETCH(bool, enabled);
        ToggleSwitch toggle(QStringLiteral("Expand on hover"), checked);
        toggle.setEnabled(enabled);
        QCOMPARE(toggle.isChecked(), checked);
        QCOMPARE(toggle.knobPosition(), checked ? 1.0 : 0.0);
        const QSize size(320, toggle.sizeHint().height());
        // 320 px is more than the switch asks for, so the checks below see a stretched widget
        // whose track must still end 2 px from the right edge, at 318.
        QVERIFY(toggle.sizeHint().width() < size.width());
        const QImage image = Rendering::widget(toggle, size);
        // trackRect() has to be read at the size of the image, otherwise the sample points would
        // not match the pixels drawn.
        toggle.resize(size);
        const QRectF track = toggle.trackRect();
        QCOMPARE(track.right(), size.width() - 2.0);
        const int y = int(track.center().y());
        // The knob sits at the end the state names; the track shows at the other.
        const int knobX = int(checked ? track.right() - track.height() / 2 : track.left() + track.height() / 2);
        const int bareX = int(checked ? track.left() + 5 : track.right() - 5);
        const qreal opacity = enabled ? 1 : 0.45;
        const QColor trackColor = checked ? DS::blue() : DS::withOpacity(DS::ink(), 0.12);
        QCOMPARE_COLOR(image.pixelColor(bareX, y), DS::withOpacity(trackColor, opacity));
        // An opaque knob hides the track, so its colour can be compared exactly. Two layers at
        // 0.45 give 0.45 + 0.55 * 0.45, about 0.70 or an alpha of 178, which is why the disabled
        // case asks for less than 200.
        if (enabled)
            QCOMPARE_COLOR(image.pixelColor(knobX, y), DS::card());
        else   // a faded knob over a faded track
            QVERIFY(image.pixelColor(knobX, y).alpha() < 200);
        // The label is drawn left of the switch.
        const auto dark = [enabled](const QColor &c) { return enabled ? isDark(c) : c.alpha() > 60; };
        // The strip stops 12 px short of the track so that the switch itself is not counted.
        // Disabled text is faded and could fail the alpha test in isDark(), so there any pixel
        // with an alpha above 60 counts.
        QVERIFY(countPixels(image, QRect(0, 0, int(track.left()) - 12, size.height()), dark) > 20);
    }

    void switchLabelIsPlainOneLine()
    {
        // The two labels differ in one character, a newline against a space, so equal size hints
        // and equal images mean that the newline is drawn as a space.
        ToggleSwitch toggle(QStringLiteral("a & b\nc"));
        ToggleSwitch flat(QStringLiteral("a & b c"));
        QCOMPARE(toggle.sizeHint(), flat.sizeHint());
        const QSize size = flat.sizeHint();
        QCOMPARE(Rendering::widget(toggle, size), Rendering::widget(flat, size));
    }

    void switchClicksAndKeys()
    {
        ToggleSwitch toggle(QStringLiteral("Notify when an agent finishes"));
        toggle.resize(toggle.sizeHint());
        QSignalSpy toggled(&toggle, &QAbstractButton::toggled);
        QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.trackRect().center().toPoint());
        QCOMPARE(toggled.count(), 1);
        QVERIFY(toggle.isChecked());
        QTest::keyClick(&toggle, Qt::Key_Space);
        // The spy is not cleared, so this is the sum of the click and the key press.
        QCOMPARE(toggled.count(), 2);
        QVERIFY(!toggle.isChecked());
    }

    void switchAnimatesOnlyWhileVisible()
    {
        QWidget window;
        auto *toggle = new ToggleSwitch(QStringLiteral("Launch at login"), false, &window);
        toggle->resize(toggle->sizeHint());

        // Hidden: the knob jumps.
        toggle->setChecked(true);
        QVERIFY(!toggle->isAnimating());
        QCOMPARE(toggle->knobPosition(), 1.0);

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        toggle->setChecked(false);
        // The event loop has not run since setChecked(), so the knob has hardly left its old end
        // at 1.0. QTRY_VERIFY then runs the loop until the slide is over.
        QVERIFY(toggle->isAnimating());
        QVERIFY(toggle->knobPosition() > 0.5);
        QTRY_VERIFY(!toggle->isAnimating());
        QCOMPARE(toggle->knobPosition(), 0.0);

        // Hiding in mid-slide stops the animation with the knob at its end.
        toggle->setChecked(true);
        QVERIFY(toggle->isAnimating());
        window.hide();
        // Checked without waiting: hide() delivers the hide event before it returns, so the
        // animation has to be stopped by then.
        QVERIFY(!toggle->isAnimating());
        QCOMPARE(toggle->knobPosition(), 1.0);
    }

    void checkBoxLook_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::newRow("unchecked") << false;
        QTest::newRow("checked") << true;
    }
    void checkBoxLook()
    {
        QFETCH(bool, checked);
        CheckBox box(checked);
        QCOMPARE(box.sizeHint(), QSize(16, 16));
        const QImage image = Rendering::widget(box, QSize(16, 16));
        // Inside the outline, beside the mark.
        QCOMPARE_COLOR(image.pixelColor(3, 8), checked ? DS::text() : DS::card());
        // The 1.2 px outline darkens the edge of a white box.
        if (!checked)
            QVERIFY(image.pixelColor(0, 8).lightness() < DS::card().lightness());
        const QRect centre(4, 4, 8, 8);
        // The centre holds 64 pixels. Unchecked, all of them must be white; checked, fill and mark
        // share them, and the limits stay low because antialiased edges may count as neither.
        const int white = countPixels(image, centre, isWhite), dark = countPixels(image, centre, isDark);
        if (checked)
            QVERIFY2(white > 8 && dark > 8, qPrintable(QString("%1 white, %2 dark").arg(white).arg(dark)));
        else
            QCOMPARE(white, centre.width() * centre.height());
        QCOMPARE(qAlpha(image.pixel(0, 0)) < 128, true);   // rounded corner
    }

    void checkBoxToggles()
    {
        CheckBox box;
        box.resize(box.sizeHint());
        QSignalSpy clicked(&box, &QAbstractButton::clicked);
        QTest::mouseClick(&box, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        // The signal carries the state after the click, so true also shows that a default CheckBox
        // starts unchecked.
        QCOMPARE(clicked.first().first().toBool(), true);
        QTest::mouseClick(&box, Qt::LeftButton);
        QVERIFY(!box.isChecked());
    }

    void spinnerLook_data()
    {
        QTest::addColumn<Spinner::Size>("size");
        QTest::addColumn<int>("side");
        QTest::newRow("small") << Spinner::Size::Small << 16;
        QTest::newRow("regular") << Spinner::Size::Regular << 32;
    }
    void spinnerLook()
    {
        QFETCH(Spinner::Size, size);
        QFETCH(int, side);
        Spinner spinner(size);
        QCOMPARE(spinner.sizeHint(), QSize(side, side));
        const QImage image = Rendering::widget(spinner, QSize(side, side));
        // Phase 0: the top spoke leads, the one just clockwise of it is the
        // faintest, and the centre is clear.
        const int c = side / 2;
        // Distance from the centre to a point on a spoke, cut to whole pixels: 5 for a side of 16
        // and 11 for 32. At side 16 the samples are (8, 3), (13, 8) and (8, 13).
        const int reach = int(side * 0.36);
        const QColor top = image.pixelColor(c, c - reach);
        const QColor right = image.pixelColor(c + reach, c);
        const QColor bottom = image.pixelColor(c, c + reach);
        QCOMPARE_COLOR(Rendering::opaque(top), DS::muted());
        // Opacity grows clockwise from the faintest spoke round to the leading one, so the sample
        // a quarter turn on is weaker than the one at half a turn.
        QVERIFY2(top.alpha() > bottom.alpha() && bottom.alpha() > right.alpha(),
                 qPrintable(QString("%1 %2 %3").arg(top.alpha()).arg(bottom.alpha()).arg(right.alpha())));
        QCOMPARE(qAlpha(image.pixel(c, c)), 0);

        spinner.setColor(DS::notchText());
        const QImage light = Rendering::widget(spinner, QSize(side, side));
        QCOMPARE_COLOR(Rendering::opaque(light.pixelColor(c, c - reach)), Rendering::opaque(DS::notchText()));
    }

    void spinnerTurnsOnlyWhileVisible()
    {
        QWidget window;
        auto *spinner = new Spinner(Spinner::Size::Small, &window);
        // The spinner was never hidden itself, but its window is not shown yet, so it must not
        // turn.
        QVERIFY(!spinner->isSpinning());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(spinner->isSpinning());
        const int start = spinner->phase();
        QTRY_VERIFY(spinner->phase() != start);
        window.hide();
        QVERIFY(!spinner->isSpinning());
        window.show();
        QVERIFY(spinner->isSpinning());
        // Hiding the spinner alone, with its window still up, must stop it as well.
        spinner->hide();
        QVERIFY(!spinner->isSpinning());
    }
};

QTEST_MAIN(ControlsTest)
#include "tst_controls.moc"
