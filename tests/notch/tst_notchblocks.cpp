/*
 * Exercises the widgets the notch tabs share: the scroll list, icon button, text field, card and
 * menu label. Most tests build one widget alone, show or render it, and compare its geometry or
 * single pixels with values worked out from its paddings and opacities. Two tests need a whole
 * NotchController on a fixture's store, because they check how a field or an open menu acts on the
 * panel around it. Layout, focus and window activation can settle some event-loop turns later, so
 * those results are awaited with the QTRY macros.
 */
#include "notch/darkmenulabel.h"
#include "notch/notchcard.h"
#include "notch/notchcontroller.h"
#include "notch/notchfield.h"
#include "notch/notchiconbutton.h"
#include "notch/notchpanel.h"
#include "notch/notchscroll.h"
#include "support/storefixture.h"
#include "theme/ds.h"
#include "theme/rendering.h"
#include "theme/themefont.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// Makes an item of fixed height whose width is left to the layout. It has no parent yet, so
// whatever it is added to has to take it over.
QWidget *block(int height)
{
    auto *w = new QWidget;
    w->setFixedHeight(height);
    return w;
}
}

// The small views every notch tab is made of.
class NotchBlocksTest : public QObject
{
    Q_OBJECT

private slots:
    // The scroll area is as tall as its items (2 px padding above and below),
    // held between 40 and 380, and follows them as they come and go.
    void scrollHeightFollowsContent_data()
    {
        QTest::addColumn<QList<int>>("items");
        QTest::addColumn<int>("measured");
        QTest::addColumn<int>("height");
        // Nothing but the padding, 2 + 2 = 4, which is raised to the minimum of 40.
        QTest::newRow("empty") << QList<int>{} << 4 << 40;
        QTest::newRow("one item of 200") << QList<int>{200} << 204 << 204;
        // 50 + 8 + 60 plus 4 of padding gives 122; within the limits, the height equals the
        // measure.
        QTest::newRow("two items, 8 apart") << QList<int>{50, 60} << 122 << 122;
        QTest::newRow("1000 stops at 380") << QList<int>{1000} << 1004 << 380;
    }
    void scrollHeightFollowsContent()
    {
        QFETCH(QList<int>, items);
        QFETCH(int, measured);
        QFETCH(int, height);
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        auto *scroll = new NotchScroll;
        layout->addWidget(scroll);
        // The stretch takes up the spare height, so the scroll keeps the height it asks for
        // instead of filling the host.
        layout->addStretch();
        // Before the first layout nothing is measured yet, so the list starts from a fixed height.
        QCOMPARE(scroll->height(), NotchScroll::kInitialHeight);
        for (int h : items)
            scroll->addWidget(block(h));
        host.resize(400, 600);
        host.show();
        // The measure is the content's full height, before the limits are applied.
        QTRY_COMPARE(scroll->measuredHeight(), measured);
        QTRY_COMPARE(scroll->height(), height);
        QCOMPARE(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // There is something to scroll only when the content is taller than the maximum: 1004
        // against 380 leaves a range, 204 leaves none.
        QCOMPARE(scroll->verticalScrollBar()->maximum() > 0, measured > NotchScroll::kMaximumHeight);
    }

    void scrollGrowsShrinksAndScrolls()
    {
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        auto *scroll = new NotchScroll;
        layout->addWidget(scroll);
        layout->addStretch();
        QWidget *first = block(100);
        scroll->addWidget(first);
        host.resize(400, 600);
        host.show();
        QTRY_COMPARE(scroll->height(), 104);
        QWidget *card = block(150);
        scroll->addWidget(card);
        // 100 + 8 + 150 + 4 = 262.
        QTRY_COMPARE(scroll->height(), 262);
        // Deletes the item without telling the list, which has to notice the loss and give back
        // both the height and the gap.
        delete card;
        QTRY_COMPARE(scroll->height(), 104);
        // A change in an item already in the list counts too: 904 is cut to 380, and the rest
        // becomes scroll range.
        first->setFixedHeight(900);
        QTRY_COMPARE(scroll->height(), 380);

        // The wheel scrolls although no bar is shown.
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        // An angle delta of -120 is one notch of a common wheel, turned down. The event goes
        // straight to the viewport, so the real pointer plays no part.
        QWheelEvent wheel(QPointF(50, 50), scroll->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(scroll->viewport(), &wheel);
        QVERIFY(scroll->verticalScrollBar()->value() > 0);
        QVERIFY(!scroll->verticalScrollBar()->isVisible());
    }

    // The focus comes into an item while the list has not grown to its
    // laid-out height yet (a busy machine lays it out a turn later): once it
    // has, the item is brought wholly into view, unless the list was
    // scrolled meanwhile. A list that grows while the focus is on an item in
    // view does not move.
    void focusedItemComesIntoViewOnceTheListHasGrown_data()
    {
        QTest::addColumn<bool>("shortAtFocus");
        QTest::addColumn<bool>("scrolledMeanwhile");
        QTest::newRow("held short, then grown") << true << false;
        QTest::newRow("held short, scrolled by the wheel meanwhile") << true << true;
        QTest::newRow("in view, the list grows below it") << false << false;
    }
    void focusedItemComesIntoViewOnceTheListHasGrown()
    {
        QFETCH(bool, shortAtFocus);
        QFETCH(bool, scrolledMeanwhile);
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        auto *scroll = new NotchScroll;
        layout->addWidget(scroll);
        layout->addStretch();
        scroll->addWidget(block(150));
        QWidget *first = block(150);
        first->setFocusPolicy(Qt::TabFocus);
        scroll->addWidget(first);
        // A column that places its rows itself, as the prompt column does.
        QWidget *column = block(150);
        // The row is a plain child with no layout, so it can move at once while the column's new
        // height still waits for the list's layout.
        auto *row = new QWidget(column);
        row->setGeometry(0, 0, 300, 150);
        row->setFocusPolicy(Qt::TabFocus);
        scroll->addWidget(column);
        host.resize(400, 600);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QScrollBar *bar = scroll->verticalScrollBar();
        // Three items of 150, two gaps of 8 and 4 of padding make 470, so the range is 90 at
        // first. The checks further down use 90 as the sign of the old layout.
        QTRY_COMPARE(bar->maximum(), 470 - NotchScroll::kMaximumHeight);
        // Maps the widget into the viewport's coordinates, where scrolling is already taken into
        // account; contains() fails if any edge is cut off.
        const auto wholeInView = [&](QWidget *w) {
            const QRect place(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
            return scroll->viewport()->rect().contains(place);
        };
        int expected = 0;
        if (shortAtFocus) {
            // The row placed lower at once; the list takes its new height a turn later.
            column->setFixedHeight(450);
            // The column begins at 2 + 150 + 8 + 150 + 8 = 318, so the row now spans 618 to 768,
            // beyond the 470 the list still believes in.
            row->move(0, 300);
            row->setFocus(Qt::TabFocusReason);
            // The list has gone as far as its old range lets it, to 90, which shows content only
            // down to 470. The row cannot be in view until the list has grown.
            QCOMPARE(bar->value(), bar->maximum());
            QVERIFY(!wholeInView(row));
            if (scrolledMeanwhile) {
                // A positive delta turns the wheel up, away from the focused row. The place
                // reached here is the user's choice, and the later growth must not undo it.
                QWheelEvent wheel(QPointF(50, 50), scroll->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                                  QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(scroll->viewport(), &wheel);
                expected = bar->value();
                QVERIFY(expected < 90);
            }
        } else {
            // This item spans 160 to 310, inside the first 380 px, so focusing it needs no
            // scrolling and the added block must not cause any.
            first->setFocus(Qt::TabFocusReason);
            expected = bar->value();
            scroll->addWidget(block(150));
        }
        // A range beyond 90 shows that the new height has arrived: 770 - 380 = 390 with the taller
        // column, 628 - 380 = 248 with the added block.
        QTRY_VERIFY(bar->maximum() > 90);
        // Gives a late scroll time to happen. Without these turns the cases that expect no
        // movement could pass before a wrong one came.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        if (shortAtFocus && !scrolledMeanwhile)
            QVERIFY(wholeInView(row));
        else
            QCOMPARE(bar->value(), expected);
    }

    // The scroll is see-through: what its parent paints shows between its
    // items, in a grab as on screen (an opaque-claiming body would leave a hole,
    // transparent with a compositor, stale pixels without one).
    void scrollShowsWhatIsBehindIt()
    {
        class Red : public QWidget
        {
        protected:
            // The painter is a temporary that ends with the statement, so it is finished before
            // the event handler returns.
            void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::red); }
        } host;
        auto *layout = new QVBoxLayout(&host);
        auto *scroll = new NotchScroll;
        layout->addWidget(scroll);
        scroll->addWidget(block(100));
        host.resize(300, 200);
        host.show();
        QTRY_COMPARE(scroll->height(), 104);
        const QImage image = host.grab().toImage();
        // One pixel down lies in the 2 px of padding above the first item, where only the host's
        // red can show.
        const QPoint besideItems = scroll->mapTo(&host, QPoint(scroll->width() / 2, 1));
        QCOMPARE(image.pixelColor(besideItems), QColor(Qt::red));
        QVERIFY(!scroll->widget()->autoFillBackground());
    }

    void iconButtonLooks_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<qreal>("hover");
        QTest::addColumn<qreal>("press");
        QTest::addColumn<qreal>("fill");
        QTest::newRow("at rest is clear but not zero") << false << 0.0 << 0.0 << 0.0001;
        QTest::newRow("hovered") << false << 1.0 << 0.0 << 0.09;
        QTest::newRow("active") << true << 0.0 << 0.0 << 0.14;
        // The states do not add up: active and hovered gives 0.14, not 0.09 + 0.14.
        QTest::newRow("active and hovered stays active") << true << 1.0 << 0.0 << 0.14;
        // A full press outweighs both other states, so 0.18 comes out whether or not the button is
        // active.
        QTest::newRow("pressed") << false << 1.0 << 1.0 << 0.18;
        QTest::newRow("active pressed") << true << 0.0 << 1.0 << 0.18;
    }
    void iconButtonLooks()
    {
        QFETCH(bool, active);
        QFETCH(qreal, hover);
        QFETCH(qreal, press);
        QFETCH(qreal, fill);
        QVERIFY(qAbs(NotchIconButton::fillOpacity(active, hover, press) - fill) < 1e-9);
        // Any hover above zero turns the icon white at once; only the fill follows the amount.
        QCOMPARE(NotchIconButton::foreground(active, hover > 0), active || hover > 0 ? QColor(Qt::white)
                                                                                  : DS::notchMuted());
    }

    void iconButtonIsACircle()
    {
        NotchIconButton button("gearshape");
        QCOMPARE(button.sizeHint(), QSize(26, 26));
        button.resize(26, 26);
        button.show();
        QSignalSpy clicks(&button, &QAbstractButton::clicked);
        // (1, 1) is inside the 26 px square but about 17 px from its centre, beyond the circle's
        // radius of 13, so it must not count as a click.
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(clicks.size(), 0);
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(13, 13));
        QCOMPARE(clicks.size(), 1);

        // The active look paints its circle in white at 14 % over the dark panel.
        button.setActive(true);
        QImage image(26, 26, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        // DrawChildren alone leaves out the window background, which would otherwise paint over
        // the black the circle is blended with.
        button.render(&image, {}, {}, QWidget::DrawChildren);
        // White at 14 % over black gives 0.14 * 255 = 35.7, so 36. The point is near the circle's
        // left edge, clear of the icon in the middle.
        QCOMPARE_COLOR(image.pixelColor(4, 13), QColor(36, 36, 36));
    }

    // Hover eases in while shown; a hidden button jumps back to rest and
    // keeps no animation running.
    void iconButtonAnimatesOnlyWhileShown()
    {
        NotchIconButton button("pin");
        button.show();
        // Made by hand so that the test does not depend on where the real pointer is.
        QEnterEvent enter(QPointF(13, 13), QPointF(13, 13), QPointF(13, 13));
        QApplication::sendEvent(&button, &enter);
        QVERIFY(button.isHovered());
        QTRY_COMPARE(button.hoverAmount(), 1.0);
        button.hide();
        QCOMPARE(button.hoverAmount(), 0.0);
        QVERIFY(!button.isHovered());
        // The same event on the hidden button sets the amount to its end value at once, so a plain
        // QCOMPARE is enough where the shown button needed a wait.
        QApplication::sendEvent(&button, &enter);
        QCOMPARE(button.hoverAmount(), 1.0);
    }

    void fieldLook_data()
    {
        QTest::addColumn<bool>("mono");
        QTest::newRow("default design") << false;
        QTest::newRow("monospaced") << true;
    }
    void fieldLook()
    {
        QFETCH(bool, mono);
        NotchField field("Name", mono);
        QCOMPARE(field.height(), 30);
        QCOMPARE(field.placeholderText(), QString("Name"));
        QCOMPARE(field.font().family(), mono ? ThemeFont::monoFamily() : ThemeFont::family());
        QCOMPARE(field.palette().color(QPalette::PlaceholderText), DS::notchFaint());
        QCOMPARE(field.palette().color(QPalette::Text), DS::notchText());
        QCOMPARE(field.textMargins().left(), 10);
        QCOMPARE(field.textMargins().right(), 10);

        // A dark well (black at 25 % over the panel) with a faint white border on it.
        field.resize(200, 30);
        QImage image(200, 30, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(100, 100, 100));
        field.render(&image, {}, {}, QWidget::DrawChildren);
        // 100 * (1 - 0.25) = 75.
        QCOMPARE_COLOR(image.pixelColor(100, 15), QColor(75, 75, 75));
        // The border is blended over the well, not over the panel: 75 plus a tenth of the 180
        // steps left to white is 93.
        QCOMPARE_COLOR(image.pixelColor(100, 0), QColor(93, 93, 93));
    }

    // A press in a field of the notch gives the panel the keyboard; closing
    // the panel hands it back.
    void fieldPressTakesTheKeyboard()
    {
        // The order of these three matters: the controller uses the store and the store the
        // fixture's environment, and locals are destroyed in reverse.
        StoreFixture f;
        AppStore store(f.environment());
        NotchController notch(store);
        NotchPanel *panel = notch.panel();
        QVERIFY(panel);
        auto *field = new NotchField("Command", true, panel);
        field->setGeometry(100, 100, 200, 30);
        field->show();
        // Showing a field must not take the keyboard from the user's window; only the press may.
        QVERIFY(!panel->isActiveWindow());
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(20, 15));
        // The window system activates the panel in its own time, so typing waits until both the
        // panel and the field have the focus.
        QTRY_VERIFY(panel->isActiveWindow());
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(field, "make & run");
        QCOMPARE(field->text(), QString("make & run"));
    }

    void cardLaysOutAndTints()
    {
        NotchCard plain;
        NotchCard tinted(DS::orange());
        // Both cards get the same rows, so any difference between the two images comes from the
        // tint.
        for (NotchCard *card : {&plain, &tinted}) {
            auto *row = new QWidget;
            row->setFixedSize(40, 20);
            card->addWidget(row);
            auto *second = new QWidget;
            second->setFixedSize(40, 20);
            card->addWidget(second);
        }
        // Rendering at a set size also lays the cards out, so it has to come before the rows'
        // positions are read.
        const QImage a = Rendering::widget(plain, QSize(300, 100));
        const QImage b = Rendering::widget(tinted, QSize(300, 100));
        auto *firstRow = plain.content()->itemAt(0)->widget();
        auto *secondRow = plain.content()->itemAt(1)->widget();
        QCOMPARE(firstRow->pos(), QPoint(12, 12));
        // Padding of 12, the first row of 20, then the gap of 8: the second row starts at 40.
        QCOMPARE(secondRow->y(), 12 + 20 + 8);
        QCOMPARE(plain.sizeHint().height(), 12 + 20 + 8 + 20 + 12);
        QCOMPARE(plain.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        // Same fill inside; only the border takes the highlight.
        QCOMPARE(a.pixelColor(150, 50), b.pixelColor(150, 50));
        // The rows are 40 px wide and start at 12, so x = 150 is clear of them and shows only the
        // card: its fill at y = 50, its border at y = 0.
        QVERIFY(a.pixelColor(150, 0) != b.pixelColor(150, 0));
        QVERIFY(b.pixelColor(150, 0).red() > b.pixelColor(150, 0).blue());
    }

    void menuLabelSizeAndItems()
    {
        DarkMenuLabel label("All projects");
        const qreal text = QFontMetricsF(ThemeFont::system(11.5)).horizontalAdvance("All projects");
        // The text plus 30 px of margins, gap and arrow space, rounded up once at the end so that
        // the text is not cut by a fraction of a pixel.
        QCOMPARE(label.sizeHint(), QSize(int(std::ceil(9 + text + 4 + 8 + 9)), 24));
        label.setLabel("R&D\tteam\nnotes");
        // Tabs and line breaks become single spaces, which keeps the label on one line.
        QCOMPARE(label.label(), QString("R&D team notes"));

        QString chosen;
        QAction *item = label.addItem("R&D\tteam", [&] { chosen = "R&D"; });
        // The & is doubled because a menu takes a single one as the mark of a shortcut key and
        // would not show it. The callback still gives the plain name.
        QCOMPARE(item->text(), QString("R&&D team"));
        label.addItem("web", [&] { chosen = "web"; });

        label.resize(label.sizeHint());
        label.show();
        QTest::mouseClick(&label, Qt::LeftButton);
        QTRY_VERIFY(label.menu()->isVisible());
        QCOMPARE(QApplication::activePopupWidget(), label.menu());
        // Triggers the action directly, so the test does not depend on where the menu placed its
        // items.
        item->trigger();
        QCOMPARE(chosen, QString("R&D"));
        label.menu()->close();
    }

    // The open menu holds the panel open: a click elsewhere closes the menu,
    // not the panel.
    void openMenuHoldsThePanel()
    {
        StoreFixture f;
        AppStore store(f.environment());
        NotchController notch(store);
        notch.expand(std::nullopt, false);
        auto *label = new DarkMenuLabel("7 days", notch.panel());
        label->addItem("30 days", [] {});
        label->move(200, 100);
        label->show();
        QTest::mouseClick(label, Qt::LeftButton);
        QTRY_VERIFY(label->menu()->isVisible());
        // 300 px beyond the panel's lower right corner, so the press is outside the panel.
        const QPoint elsewhere = notch.panel()->geometry().bottomRight() + QPoint(300, 300);
        // Reports the press to the controller by hand, since the test makes no real click outside
        // its own windows.
        notch.buttonPressed(elsewhere);
        QVERIFY(notch.isExpanded());
        label->menu()->close();
        // The same press at the same point now closes the panel, so it was the open menu, and not
        // the place of the press, that held it open before.
        notch.buttonPressed(elsewhere);
        QVERIFY(!notch.isExpanded());
    }
};

QTEST_MAIN(NotchBlocksTest)
#include "tst_notchblocks.moc"
