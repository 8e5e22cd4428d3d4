/*
 * Checks where the desktop widget windows open and how they follow the stored widget list. The
 * first tests feed plain rectangles to WidgetPlacement and open no window; the later ones pin
 * widgets through the store, let the manager sync and read the panels back. Fixture, store and
 * manager are built anew before each test function or data row, in that order, because the store
 * is built from the fixture and the manager from the store. A corner in these tests is the left
 * edge and the bottom edge of a window, the bottom being its top plus its height.
 */
#include "support/storefixture.h"
#include "widgets/widgetmanager.h"
#include "widgets/widgetpanel.h"
#include "widgets/widgetplacement.h"
#include "widgets/widgetview.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

// The windows of the pinned widgets: where they open, that they stay, that a
// drag is saved once and that the close button unpins.
class WidgetManagerTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreFixture> f;
    std::unique_ptr<AppStore> store;
    std::unique_ptr<WidgetManager> manager;

    QRect available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    // Appends a usage widget and syncs, so its window is open on return. The id is not set here:
    // it has to come with a new WidgetSpec, since the tests find each panel by it. A missing x or
    // y stands for a position that was not saved.
    WidgetSpec pin(std::optional<double> x = {}, std::optional<double> y = {})
    {
        WidgetSpec spec;
        spec.kind = WidgetKind::usage;
        spec.x = x;
        spec.y = y;
        store->updateWidgets([&](QList<WidgetSpec> &widgets) { widgets.append(spec); });
        manager->sync();
        return spec;
    }
    // The widget must have an open panel, as the pointer is used unchecked.
    QPoint corner(const WidgetSpec &spec) const { return manager->panel(spec.id)->bottomLeft(); }

private slots:
    void init()
    {
        f = std::make_unique<StoreFixture>();
        store = std::make_unique<AppStore>(f->environment());
        manager = std::make_unique<WidgetManager>(*store);
        WidgetManager *m = manager.get();
        // Lets a change made in the store alone, such as unpinWidget, reach the windows without a
        // sync call in the test.
        store->setOnWidgetsChanged([m] { m->sync(); });
    }
    void cleanup()
    {
        // Reverse of init: the manager was given a reference to the store, so it has to go while
        // the store still exists.
        manager.reset();
        store.reset();
        f.reset();
    }

    void defaultSlots_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<int>("index");
        QTest::addColumn<QPoint>("corner");
        // The corner lies 330 px left of the right edge and 240 px below the top, and each further
        // slot 210 px lower: slot 2 is at 1600 - 330 = 1270 and 240 + 2 * 210 = 660.
        QTest::newRow("slot 0") << QRect(0, 0, 1600, 1000) << 0 << QPoint(1270, 240);
        QTest::newRow("slot 1") << QRect(0, 0, 1600, 1000) << 1 << QPoint(1270, 450);
        QTest::newRow("slot 2") << QRect(0, 0, 1600, 1000) << 2 << QPoint(1270, 660);
        // Slots count from the screen's own origin, not from 0: 1600 + 1920 - 330 = 3190 and 28 +
        // 240 = 268.
        QTest::newRow("below a top panel, second monitor") << QRect(1600, 28, 1920, 1052) << 0 << QPoint(3190, 268);
    }
    void defaultSlots()
    {
        QFETCH(QRect, available);
        QFETCH(int, index);
        QFETCH(QPoint, corner);
        QCOMPARE(WidgetPlacement::defaultBottomLeft(available, index), corner);
    }

    // A widget taller than the room above its slot opens below the top edge,
    // one below the screen's bottom edge above it; one that fits keeps its
    // slot's corner.
    void defaultSlotsOfTallWidgets_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<int>("index");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("corner");
        const QRect large(0, 0, 1600, 1000), laptop(0, 0, 1366, 768), belowBar(0, 28, 1366, 740);
        const QSize usual(290, 150), tall(290, 313), taller(290, 900);
        QTest::newRow("1600x1000, fits") << large << 0 << usual << QPoint(1270, 240);
        // With its corner at 240 a height of 313 px would start at -73, so the corner drops to 313
        // and the top edge sits at 0.
        QTest::newRow("1600x1000, tall, first slot") << large << 0 << tall << QPoint(1270, 313);
        QTest::newRow("1600x1000, tall, second slot") << large << 1 << tall << QPoint(1270, 450);
        // Slot 4 would be at 240 + 4 * 210 = 1080, below the screen, so the corner is held at
        // 1000.
        QTest::newRow("1600x1000, tall, fifth slot") << large << 4 << tall << QPoint(1270, 1000);
        QTest::newRow("1366x768, fits") << laptop << 0 << usual << QPoint(1036, 240);
        QTest::newRow("1366x768, tall, first slot") << laptop << 0 << tall << QPoint(1036, 313);
        QTest::newRow("1366x768, tall, third slot") << laptop << 2 << tall << QPoint(1036, 660);
        QTest::newRow("1366x768, tall, fourth slot") << laptop << 3 << tall << QPoint(1036, 768);
        // The top edge is 28 here, so the corner goes to 28 + 313 = 341.
        QTest::newRow("1366x768 below a top bar, tall") << belowBar << 0 << tall << QPoint(1036, 341);
        // Top and bottom cannot both fit. The top wins, which puts the corner at 900, past the
        // screen's bottom edge at 768.
        QTest::newRow("1366x768, taller than the screen") << laptop << 0 << taller << QPoint(1036, 900);
    }
    void defaultSlotsOfTallWidgets()
    {
        QFETCH(QRect, available);
        QFETCH(int, index);
        QFETCH(QSize, size);
        QFETCH(QPoint, corner);
        const QPoint placed = WidgetPlacement::defaultBottomLeft(available, index, size);
        QCOMPARE(placed, corner);
        // The rectangle is rebuilt with its top at y - height, so a corner equal to the bottom
        // edge, as 768 on the laptop, still counts as inside.
        if (size.height() <= available.height())
            QVERIFY(available.contains(QRect(QPoint(placed.x(), placed.y() - size.height()), size)));
        else
            QCOMPARE(placed.y() - size.height(), available.top()); // the header shows
    }

    // A widget opens wholly on a screen: as saved when it fits there, else
    // moved onto the screen that shows most of it, or the nearest one.
    void offScreen_data()
    {
        QTest::addColumn<QPoint>("saved");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QPoint>("shown");
        const QList<QRect> wide{QRect(0, 0, 1600, 1000)};
        const QList<QRect> small{QRect(0, 0, 1280, 800)};
        const QList<QRect> pair{QRect(0, 0, 1600, 1000), QRect(1600, 0, 1280, 800)};
        QTest::newRow("on the screen stays") << QPoint(100, 500) << wide << QPoint(100, 500);
        // 1310 + 290 = 1600 and a bottom of 1000 both just fit: a window's edge may coincide with
        // the screen's.
        QTest::newRow("touching the edges stays") << QPoint(1310, 1000) << wide << QPoint(1310, 1000);
        QTest::newRow("partly off on the right") << QPoint(1500, 500) << wide << QPoint(1310, 500);
        QTest::newRow("saved on a wider screen") << QPoint(1170, 240) << small << QPoint(990, 240);
        QTest::newRow("saved below a shorter screen") << QPoint(100, 900) << small << QPoint(100, 800);
        QTest::newRow("unplugged monitor on the right") << QPoint(2500, 500) << wide << QPoint(1310, 500);
        // Moved only as far as needed: a top edge at 0 puts the corner of a 150 px high widget at
        // 150.
        QTest::newRow("far above") << QPoint(100, -4000) << wide << QPoint(100, 150);
        QTest::newRow("left and below") << QPoint(-900, 5000) << wide << QPoint(0, 1000);
        QTest::newRow("only 10 px of it on screen") << QPoint(1590, 500) << wide << QPoint(1310, 500);
        // Neither screen holds 1500 to 1790 alone, but the two together cover it, so nothing
        // moves.
        QTest::newRow("across two screens side by side") << QPoint(1500, 500) << pair << QPoint(1500, 500);
        // 40 px of the width lie on the first screen and 250 on the second, which ends at 800. The
        // covered areas are 40 * 150 = 6000 and 250 * 50 = 12500, so the second screen wins and
        // the widget moves wholly onto it.
        QTest::newRow("mostly on the second screen") << QPoint(1560, 900) << pair << QPoint(1600, 800);
        // The widget spans 800 to 950 and overlaps neither screen, so the nearest one takes it.
        QTest::newRow("below the shorter second screen") << QPoint(2000, 950) << pair << QPoint(2000, 800);
    }
    void offScreen()
    {
        QFETCH(QPoint, saved);
        QFETCH(QList<QRect>, screens);
        QFETCH(QPoint, shown);
        QCOMPARE(WidgetPlacement::visibleBottomLeft(saved, QSize(290, 150), screens), shown);
        // With no screen to fit into, the saved corner comes back unchanged.
        QCOMPARE(WidgetPlacement::visibleBottomLeft(saved, QSize(290, 150), {}), saved);
    }

    // A window larger than the screen keeps its top-left corner, with the
    // header, on the screen.
    void largerThanTheScreen()
    {
        QCOMPARE(WidgetPlacement::visibleBottomLeft(QPoint(300, 900), QSize(900, 700), {QRect(0, 0, 800, 600)}),
                 QPoint(0, 700));
    }

    void placesNewWindowsAndKeepsOpenOnes()
    {
        const WidgetSpec a = pin(), b = pin(), c = pin();
        // No position is saved, so each widget takes the slot of its place in the list.
        QCOMPARE(corner(a), WidgetPlacement::defaultBottomLeft(available(), 0));
        QCOMPARE(corner(b), WidgetPlacement::defaultBottomLeft(available(), 1));
        // QPointer turns null when its panel is destroyed, which the check after the unpin relies
        // on; a plain pointer would dangle there.
        QPointer<WidgetPanel> panelA = manager->panel(a.id), panelB = manager->panel(b.id),
                              panelC = manager->panel(c.id);
        QVERIFY(panelA->isVisible());
        QCOMPARE(panelA->windowTitle(), QString("Tarnwick widget"));
        QVERIFY(panelA->windowFlags() & Qt::WindowDoesNotAcceptFocus);

        // A sync with an unchanged list must neither rebuild a window nor open a second one.
        manager->sync();
        QCOMPARE(manager->panel(a.id), panelA.data());
        QCOMPARE(manager->panel(c.id), panelC.data());
        QCOMPARE(manager->openPanels().size(), 3);

        const QPoint whereB = corner(b), whereC = corner(c);
        // No sync call follows: the manager must have dropped the panel by the time unpinWidget
        // returns, while the window itself may live until the event loop runs.
        store->unpinWidget(a.id);
        QVERIFY(!manager->panel(a.id));
        QTRY_VERIFY(!panelA); // deleted later
        // The list is now b, c, d, so the new window gets slot 2, its place in the list, and not
        // slot 0 that a left. Windows already open do not shift up.
        const WidgetSpec d = pin();
        QCOMPARE(manager->panel(b.id), panelB.data());
        QCOMPARE(corner(b), whereB);
        QCOMPARE(corner(c), whereC);
        QCOMPARE(corner(d), WidgetPlacement::defaultBottomLeft(available(), 2));
    }

    void savedAndHalfSavedPositions()
    {
        const WidgetSpec saved = pin(40, 300);
        QCOMPARE(corner(saved), QPoint(40, 300));
        // x counts only together with y: the lone 40 is ignored and the widget takes slot 1, its
        // place in the list.
        const WidgetSpec onlyX = pin(40, std::nullopt);
        QCOMPARE(corner(onlyX), WidgetPlacement::defaultBottomLeft(available(), 1));
        const WidgetSpec away = pin(50000, 300);
        QVERIFY(available().intersects(manager->panel(away.id)->frameGeometry()));
        QCOMPARE(store->widgets().last().x, std::optional<double>(50000)); // kept until the user moves it
    }

    // A drag moves the window by hand here (no window manager) and saves the
    // new corner once, when the button is let go; moves by the program save nothing.
    void dragSavesOnce()
    {
        const WidgetSpec spec = pin(200, 400);
        WidgetPanel *panel = manager->panel(spec.id);
        // Created after the pin, so only changes made from here on are counted.
        QSignalSpy changes(store.get(), &AppStore::widgetsChanged);
        panel->placeBottomLeft({220, 420});
        QCOMPARE(changes.count(), 0);

        WidgetView *view = panel->view();
        // The drag has to start on bare card; the check after this fails if a changed layout puts
        // something else at that point.
        const QPoint grip(view->width() / 2, view->height() - 6);
        QVERIFY(view->isBackground(grip));
        // Taken before the window moves, as the global positions below are counted from this fixed
        // point. Mapping anew from the moving view would add the distance already travelled.
        const QPoint start = view->mapToGlobal(grip);
        const QPoint before = panel->bottomLeft();
        QTest::mousePress(view, Qt::LeftButton, {}, grip);
        for (int step = 1; step <= 10; ++step) {
            // Built by hand to give the global position explicitly. Ten steps of (3, -2) add up to
            // (30, -20), so a corner at (220, 420) ends at (250, 400).
            QMouseEvent move(QEvent::MouseMove, QPointF(grip), QPointF(start + QPoint(step * 3, step * -2)),
                             Qt::LeftButton, Qt::LeftButton, {});
            QCoreApplication::sendEvent(view, &move);
        }
        QCOMPARE(changes.count(), 0);
        QTest::mouseRelease(view, Qt::LeftButton, {}, grip);
        QCOMPARE(changes.count(), 1);
        const QPoint after = before + QPoint(30, -20);
        QCOMPARE(panel->bottomLeft(), after);
        QCOMPARE(store->widgets().first().x, std::optional<double>(after.x()));
        QCOMPARE(store->widgets().first().y, std::optional<double>(after.y()));
        // The file may be written after the release, so this polls until it holds the same list as
        // the store.
        QTRY_COMPARE(Storage::load<QList<WidgetSpec>>("widgets.json"), std::optional(store->widgets()));
        const QByteArray text = Storage::readBytes("widgets.json").value_or(QByteArray());
        QVERIFY2(text.contains(QByteArray::number(after.x())) && text.contains(QByteArray::number(after.y())), text);

        // After a restart the window opens at the saved corner.
        manager = std::make_unique<WidgetManager>(*store);
        manager->sync();
        QCOMPARE(manager->panel(spec.id)->bottomLeft(), after);
    }

    // A card that grows taller than the room above its corner moves down onto
    // the screen, and goes back to its corner when it shrinks.
    void growingCardStaysOnTheScreen()
    {
        const QPoint slot = WidgetPlacement::defaultBottomLeft(available(), 0);
        const WidgetSpec spec = pin();
        WidgetPanel *panel = manager->panel(spec.id);
        QCOMPARE(panel->bottomLeft(), slot);
        // The card must fit above its slot at first, or the later move would not be due to its
        // growth.
        QVERIFY(panel->frameGeometry().height() < slot.y() - available().top());

        // 80 px more than the room above the corner: with 240 px of room the card becomes at least
        // 320 px high.
        panel->view()->setMinimumHeight(slot.y() - available().top() + 80);
        QTRY_VERIFY(panel->frameGeometry().height() > slot.y() - available().top());
        QCOMPARE(panel->frameGeometry().top(), available().top());
        QVERIFY(available().contains(panel->frameGeometry()));

        // The slot must have been remembered, not replaced by the corner used while the card was
        // tall.
        panel->view()->setMinimumHeight(0);
        QTRY_COMPARE(panel->bottomLeft(), slot);
    }

    // The close button unpins from inside its own click; the window goes later.
    void closeButtonUnpins()
    {
        const WidgetSpec spec = pin();
        QPointer<WidgetPanel> panel = manager->panel(spec.id);
        QTest::mouseClick(panel->view()->closeButton(), Qt::LeftButton);
        QVERIFY(store->widgets().isEmpty());
        QVERIFY(!manager->panel(spec.id));
        // The button belongs to the panel, so deleting the panel at once would destroy the button
        // while its click is still being handled.
        QTRY_VERIFY(!panel);
    }
};

// The include after this is needed because the Q_OBJECT class is declared in a source file;
// without it the meta-object code would be missing at link time.
QTEST_MAIN(WidgetManagerTest)
#include "tst_widgetmanager.moc"
