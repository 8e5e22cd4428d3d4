/*
 * Checks the small themed widgets against the theme's colours, sizes and texts. Most slots compare
 * getters and static helpers first, then paint to an image and probe single pixels, so the probe
 * points depend on the paddings and heights asserted beside them. A slot with a _data partner runs
 * once per row, and the column names and types there must match its QFETCH calls. The picker click
 * and button slots also show the widget and send mouse events, using QTRY macros to let animations
 * finish.
 */
#include "theme/deltalabel.h"
#include "theme/ds.h"
#include "theme/emptyhint.h"
#include "theme/monogram.h"
#include "theme/sectionlabel.h"
#include "theme/segmented.h"
#include "theme/statuspill.h"
#include "theme/styledbutton.h"
#include "theme/themefont.h"

#include "rendering.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

class PillsTest : public QObject
{
    Q_OBJECT
private slots:
    void statusPillFill_data()
    {
        QTest::addColumn<QColor>("color");
        // Qt Test matches each streamed value against the column type exactly, so the rows wrap
        // their colour in std::optional; a bare QColor would be rejected.
        QTest::addColumn<std::optional<QColor>>("soft");
        QTest::addColumn<QColor>("fill");
        // With no soft colour the fill is the text colour itself at 12 % opacity.
        QTest::newRow("no soft colour") << DS::green() << std::optional<QColor>() << DS::withOpacity(DS::green(), 0.12);
        QTest::newRow("soft colour") << DS::orange() << std::optional<QColor>(DS::orangeSoft()) << DS::orangeSoft();
    }
    void statusPillFill()
    {
        QFETCH(QColor, color);
        QFETCH(std::optional<QColor>, soft);
        QFETCH(QColor, fill);
        StatusPill pill(QStringLiteral("Working"), color, soft);
        QCOMPARE(pill.textColor(), color);
        // The hint is in whole pixels and must not cut the text, so the expected height rounds up:
        // a line of 14.5 px gives 21.5 and so 22.
        const QSize size = pill.sizeHint();
        // 3.5 px above and below one line of 12 px text.
        QCOMPARE(size.height(), int(std::ceil(QFontMetricsF(ThemeFont::system(12, QFont::Medium)).height() + 7)));
        const QImage image = Rendering::widget(pill, size);
        // Left end of the capsule, before the text (9 px padding).
        QCOMPARE_COLOR(image.pixelColor(5, size.height() / 2), fill);
        // The corner lies outside the capsule's round end and has to stay fully transparent; a
        // square background would show up here.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    }

    void deltaLabel_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("invert");
        QTest::addColumn<QString>("arrow");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("good");
        // Zero counts as a rise and as good, and the next row shows that inverting does not turn
        // it red.
        QTest::newRow("zero") << 0.0 << "%" << false << "arrow.up" << "0.0%" << true;
        QTest::newRow("zero inverted") << 0.0 << "%" << true << "arrow.up" << "0.0%" << true;
        // The text drops the minus sign, as the arrow already tells the direction. From ten
        // upwards in size the decimal goes too, so -25.0 reads 25%.
        QTest::newRow("fall, fall is good") << -25.0 << "%" << true << "arrow.down" << "25%" << true;
        QTest::newRow("fall") << -25.0 << "%" << false << "arrow.down" << "25%" << false;
        QTest::newRow("rise, fall is good") << 3.0 << " pts" << true << "arrow.up" << "3.0 pts" << false;
        QTest::newRow("just under ten") << 9.9 << "%" << false << "arrow.up" << "9.9%" << true;
        QTest::newRow("ten") << 10.0 << "%" << false << "arrow.up" << "10%" << true;
        // The number of decimals is chosen before rounding: 9.96 is below ten, so it keeps its
        // decimal and reads 10.0%, while 10.0 itself reads 10%.
        QTest::newRow("rounds up to ten") << 9.96 << "%" << false << "arrow.up" << "10.0%" << true;
    }
    void deltaLabel()
    {
        QFETCH(double, value);
        QFETCH(QString, suffix);
        QFETCH(bool, invert);
        QFETCH(QString, arrow);
        QFETCH(QString, text);
        QFETCH(bool, good);
        QCOMPARE(DeltaLabel::arrowSymbol(value), arrow);
        QCOMPARE(DeltaLabel::text(value, suffix), text);
        QCOMPARE(DeltaLabel::isGood(value, invert), good);
        // The colour follows good or bad, not up or down: with invert set, a rise of 3.0 is red
        // and a fall of 25 is green.
        QCOMPARE(DeltaLabel::color(value, invert), good ? DS::green() : DS::red());

        DeltaLabel label(value, suffix, invert);
        const QImage image = Rendering::widget(label, label.sizeHint());
        // The arrow is drawn in the label's colour.
        bool arrowTinted = false;
        // Searches the first nine columns, where the arrow stands, for one matching pixel. Pixels
        // with alpha of 100 or less are skipped because thin antialiased edges say little about
        // the colour.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < 9; ++x)
                arrowTinted |= image.pixelColor(x, y).alpha() > 100
                    && Rendering::same(Rendering::opaque(image.pixelColor(x, y)), DeltaLabel::color(value, invert), 12);
        QVERIFY(arrowTinted);
    }

    void deltaBadgeFill_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QColor>("fill");
        QTest::newRow("negative") << -4.2 << DS::redSoft();
        // Zero takes the green fill, in step with isGood, which also puts zero on the good side.
        QTest::newRow("zero") << 0.0 << DS::greenSoft();
        QTest::newRow("positive") << 12.0 << DS::greenSoft();
    }
    void deltaBadgeFill()
    {
        QFETCH(double, value);
        QFETCH(QColor, fill);
        DeltaBadge badge(value);
        const QSize size = badge.sizeHint();
        // The badge takes no suffix, so its content is measured here with the percent sign it is
        // expected to show.
        const QSizeF content = DeltaLabel::contentSize(value, QStringLiteral("%"));
        QCOMPARE(size.height(), qRound(content.height() + 4));
        // Only a lower bound: 16 px of padding must fit beside the content, and rounding up to
        // whole pixels may add a little more.
        QVERIFY(size.width() >= content.width() + 16);
        const QImage image = Rendering::widget(badge, size);
        QCOMPARE_COLOR(image.pixelColor(4, size.height() / 2), fill);
        QCOMPARE(DeltaBadge::fillColor(value), fill);
    }

    void monogram_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("initials");
        QTest::newRow("two words") << "north star" << "NS";
        // Text without a single letter still gives a visible tile: the initials fall back to a
        // question mark, both for no text and for separators alone.
        QTest::newRow("empty") << "" << "?";
        QTest::newRow("separators only") << " -_. " << "?";
    }
    void monogram()
    {
        QFETCH(QString, text);
        QFETCH(QString, initials);
        Monogram tile(text, DS::blue(), 40);
        QCOMPARE(tile.initials(), initials);
        QCOMPARE(tile.sizeHint(), QSize(40, 40));
        const QImage image = Rendering::widget(tile, QSize(40, 40));
        // The middle of the top edge is clear of both the round corners and the initials. An
        // opacity of 0.14 is an alpha of about 36, which is why the check further down asks for
        // more than 30.
        QCOMPARE_COLOR(image.pixelColor(20, 2), DS::withOpacity(DS::blue(), 0.14));
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        // Radius 0.34 × 40 = 13.6: a point 8 px in from both edges is inside.
        QVERIFY(qAlpha(image.pixel(8, 8)) > 30);
        // The corner's arc is centred at (13.6, 13.6). Even the nearest point of this pixel, (2,
        // 2), is 11.6 × √2 ≈ 16.4 away, beyond the radius, so nothing may be drawn here.
        QCOMPARE(qAlpha(image.pixel(1, 1)), 0);
    }

    void sectionLabel()
    {
        // Markup in the title must come out as typed: the tags are put in capitals with the rest,
        // and the plain text format keeps QLabel from reading them as HTML.
        SectionLabel label(QStringLiteral("Recent <b>sessions</b>"));
        QCOMPARE(label.text(), QStringLiteral("RECENT <B>SESSIONS</B>"));
        QCOMPARE(label.textFormat(), Qt::PlainText);
        QCOMPARE(label.palette().color(QPalette::WindowText), DS::faint());
        // QFont holds letter spacing in steps of 1/64, so 0.3 can read back as 19/64 ≈ 0.297; an
        // exact comparison would fail.
        QVERIFY(qAbs(label.font().letterSpacing() - 0.3) < 0.01);
    }

    void emptyHintPalettes_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("title");
        QTest::addColumn<QColor>("detail");
        QTest::newRow("light") << false << DS::text() << DS::muted();
        QTest::newRow("dark") << true << DS::notchText() << DS::notchMuted();
    }
    void emptyHintPalettes()
    {
        QFETCH(bool, dark);
        QFETCH(QColor, title);
        QFETCH(QColor, detail);
        EmptyHint hint(QStringLiteral("server.rack"), QStringLiteral("No dev servers running"),
                       QStringLiteral("Local servers listening on a port show up here."), dark);
        // The children come back in the order they were added, so the title has to be added before
        // the detail for the indexes below to hold.
        const auto labels = hint.findChildren<QLabel *>();
        QCOMPARE(labels.size(), 2);
        QCOMPARE(labels[0]->palette().color(QPalette::WindowText), title);
        QCOMPARE(labels[1]->palette().color(QPalette::WindowText), detail);
        QVERIFY(labels[1]->wordWrap());
        QVERIFY(labels[1]->alignment() & Qt::AlignHCenter);
        for (QLabel *label : labels)
            QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(hint.layout()->contentsMargins(), QMargins(0, 22, 0, 22));

        // The symbol in the faint colour of its palette, centred above.
        const QImage image = Rendering::widget(hint, QSize(160, 140));
        const QColor symbolColor = dark ? DS::notchFaint() : DS::faint();
        bool found = false;
        // In a widget 160 px wide the centre is x = 80, so the search covers 10 px to either side,
        // and 20 rows down from the 22 px top margin. One pixel in the exact colour is enough.
        for (int y = 22; y < 42; ++y)
            for (int x = 70; x < 90; ++x)
                found |= image.pixelColor(x, y).alpha() == symbolColor.alpha()
                    && Rendering::same(image.pixelColor(x, y), symbolColor);
        QVERIFY(found);
        // Narrow: the detail wraps onto more lines.
        QVERIFY(labels[1]->heightForWidth(120) > labels[1]->heightForWidth(600));
    }

    void segmentedSelection()
    {
        Segmented picker({QStringLiteral("7D"), QStringLiteral("4W"), QStringLiteral("1Y")}, QStringLiteral("4W"));
        const auto rects = picker.segmentRects();
        QCOMPARE(rects.size(), 3);
        // The track leaves 3 px around the segments: 3 + 28 + 3 gives the height of 34 checked
        // below, and row 17, used by the pixel probes, is its middle.
        QCOMPARE(rects[0].left(), 3.0);
        QCOMPARE(rects[0].height(), 28.0);
        QCOMPARE(rects[1].left(), rects[0].right() + 2);
        QCOMPARE(picker.sizeHint().height(), 34);
        // The first selection is in place at once; only later changes slide. The rectangle is
        // optional, so it may be dereferenced only while the selection is one of the options.
        QCOMPARE(*picker.capsuleRect(), rects[1]);

        const QImage image = Rendering::widget(picker, picker.sizeHint());
        QCOMPARE_COLOR(image.pixelColor(int(rects[1].left()) + 6, 17), DS::card());
        QCOMPARE_COLOR(image.pixelColor(int(rects[0].left()) + 3, 17), DS::withOpacity(DS::track(), 0.75));

        // A selection that is none of the options: no capsule anywhere.
        picker.setSelection(QStringLiteral("3M"));
        QVERIFY(!picker.capsuleRect());
        QVERIFY(!picker.selectedIndex());
        // The earlier rectangles are still good for probing, since changing the selection does not
        // change the options or the size.
        const QImage none = Rendering::widget(picker, picker.sizeHint());
        for (const QRectF &r : rects)
            QCOMPARE_COLOR(none.pixelColor(int(r.left()) + 3, 17), DS::withOpacity(DS::track(), 0.75));
    }

    void segmentedClickSlidesCapsule()
    {
        // Options can be any QVariant, with a function to make their labels. The third option has
        // index 2 but value 3, so the checks below tell apart a signal that carries the value and
        // one that carries the index.
        Segmented picker({1, 2, 3}, 1, [](const QVariant &v) { return QStringLiteral("Option %1").arg(v.toInt()); });
        picker.resize(picker.sizeHint());
        picker.show();
        QSignalSpy spy(&picker, &Segmented::selectionChanged);
        const QRectF third = picker.segmentRects().at(2);
        QTest::mouseClick(&picker, Qt::LeftButton, {}, third.center().toPoint());
        // Read straight after the click: the signal and the new selection do not wait for the
        // capsule to arrive.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 3);
        QCOMPARE(picker.selection().toInt(), 3);
        // The capsule starts where it was and moves over.
        QVERIFY(picker.capsuleRect()->left() < third.left());
        QTRY_COMPARE(*picker.capsuleRect(), third);
        // Choosing the selected option again changes nothing.
        QTest::mouseClick(&picker, Qt::LeftButton, {}, third.center().toPoint());
        QCOMPARE(spy.count(), 1);
    }

    void buttonStyles_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("soft") << false;
    }
    void buttonStyles()
    {
        QFETCH(bool, dark);
        // The two style types differ, so both are converted to ButtonStyle to give the conditional
        // a single type.
        const ButtonStyle style = dark ? ButtonStyle(DarkButtonStyle()) : ButtonStyle(SoftButtonStyle());
        StyledButton button(style, QStringLiteral("Export"), QStringLiteral("square.and.arrow.up"));
        QCOMPARE(button.sizeHint().height(), dark ? 36 : 32);
        const int w = button.sizeHint().width();
        const int h = button.sizeHint().height();

        // The last argument is the press amount. Painting directly with 0 and 1 gives both end
        // states without a running animation.
        const QImage rest = Rendering::paint(w, h, [&](QPainter &p) {
            StyledButton::paint(p, QRectF(0, 0, w, h), style, QStringLiteral("Export"), QStringLiteral("square.and.arrow.up"),
                                style.foreground, 0);
        });
        const QImage pressed = Rendering::paint(w, h, [&](QPainter &p) {
            StyledButton::paint(p, QRectF(0, 0, w, h), style, QStringLiteral("Export"), QStringLiteral("square.and.arrow.up"),
                                style.foreground, 1);
        });
        const int probeX = 6;   // inside the capsule's round end, before the icon
        // At rest the capsule reaches 1 px from the edge; pressed it has shrunk away.
        QVERIFY(qAlpha(rest.pixel(w / 2, 1)) > 200);
        // Pressing scales the capsule about its centre: 36 × 0.04 / 2 = 0.72 px lost at the top
        // for the dark style, 32 × 0.03 / 2 = 0.48 px for the soft one. Both are under a pixel, so
        // the outermost row gets fainter instead of having to vanish.
        const qreal inset = h * (1 - (dark ? 0.96 : 0.97)) / 2;
        QVERIFY(inset > 0.4);
        QVERIFY(qAlpha(pressed.pixel(w / 2, 0)) < qAlpha(rest.pixel(w / 2, 0)));
        if (dark) {
            QCOMPARE_COLOR(rest.pixelColor(probeX, h / 2), DS::ink());
            QCOMPARE_COLOR(pressed.pixelColor(probeX, h / 2), DS::withOpacity(DS::ink(), 0.8));
        } else {
            QCOMPARE_COLOR(rest.pixelColor(probeX, h / 2), DS::card());
            QCOMPARE_COLOR(pressed.pixelColor(probeX, h / 2), DS::withOpacity(DS::card(), 0.6));
        }

        // Pressing: the dark style springs towards pressed, the soft one jumps.
        button.resize(button.sizeHint());
        button.show();
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(w / 2, h / 2));
        // No events are processed between the press and this read, so a spring cannot have arrived
        // yet, while a jump must already be complete.
        if (dark)
            QVERIFY(button.pressAmount() < 1);
        else
            QCOMPARE(button.pressAmount(), 1.0);
        // The button has to reach the pressed state before the release, so that the way back to 0
        // is tested from the full press.
        QTRY_VERIFY(qAbs(button.pressAmount() - 1) < 1e-3);
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(w / 2, h / 2));
        QTRY_VERIFY(qAbs(button.pressAmount()) < 1e-3);
    }
};

// The macro supplies the application object that widgets and fonts need. The moc file is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(PillsTest)
#include "tst_pills.moc"
