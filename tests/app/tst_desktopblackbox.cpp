// The notch and the desktop widgets on a desktop as users run it: a window
// manager (openbox), a compositor (picom) that starts after the app or stops
// while it runs, windows mapped after the notch.
#include "core/appsettings.h"
#include "core/widgetspec.h"
#include "services/storage.h"
#include "support/blackbox/blackbox.h"
#include "support/blackbox/notchwindow.h"
#include "support/blackbox/waitinghook.h"

#include <QTcpServer>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {
constexpr auto kWidgetTitle = "Tarnwick widget";
constexpr auto kDashboardTitle = "Tarnwick";
constexpr int kPanelWidth = 780, kPanelHeight = 600;
// A pixel counts as black when no channel reaches this.
constexpr int kBlackBelow = 24;
// What may be black inside the panel's window outside the notch's content.
constexpr double kMaxBlackShare = 0.05;
// What the test waits for at most before it calls a change missing: the
// app follows at once, but a loaded machine may take long to show it (how
// fast is for the benchmarks).
constexpr int kFollowMs = 60000;
constexpr int kWidgetCorner = 3; // pixels of a widget window's corner outside its rounded card

QRect panelFrame(const XvfbScreen &screen)
{
    return {(screen.width - kPanelWidth) / 2, 0, kPanelWidth, kPanelHeight};
}

// The share of black pixels in area, leaving out `except`.
double blackShare(const QImage &screen, const QRect &area, const QRect &except = {})
{
    int black = 0, all = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (except.contains(x, y))
                continue;
            const QColor c = screen.pixelColor(x, y);
            ++all;
            black += c.red() < kBlackBelow && c.green() < kBlackBelow && c.blue() < kBlackBelow;
        }
    }
    return all ? double(black) / all : 0;
}

// The share of dark pixels (the panel's own colour, text aside) in area.
double darkShare(const QImage &screen, const QRect &area)
{
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            dark += screen.pixelColor(x, y).lightness() < 60;
    return double(dark) / (area.width() * area.height());
}

constexpr auto kBlurRegion = "_KDE_NET_WM_BLUR_BEHIND_REGION";

// The rectangles of a window's blur region property, in window coordinates
// (empty when the window asks for no blur).
QRegion blurRegion(const QString &display, quint32 window)
{
    xcb_connection_t *c = xcb_connect(display.toLatin1().constData(), nullptr);
    QRegion region;
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return region;
    }
    const QByteArray name(kBlurRegion);
    if (auto *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, name.size(), name.constData()), nullptr)) {
        if (atom->atom != XCB_ATOM_NONE) {
            if (auto *reply = xcb_get_property_reply(
                    c, xcb_get_property(c, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 1 << 16), nullptr)) {
                const auto *v = static_cast<const quint32 *>(xcb_get_property_value(reply));
                const int count = reply->format == 32 ? xcb_get_property_value_length(reply) / 4 : 0;
                for (int i = 0; i + 3 < count; i += 4)
                    region += QRect(int(v[i]), int(v[i + 1]), int(v[i + 2]), int(v[i + 3]));
                std::free(reply);
            }
        }
        std::free(atom);
    }
    xcb_disconnect(c);
    return region;
}
} // namespace

class DesktopBlackBoxTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<BlackBox> m_box;
    quint16 m_port = 0;

    AppProcess &launch(const QStringList &arguments = {})
    {
        AppProcess &app = m_box->launch(arguments);
        app.waitForStarted();
        return app;
    }

    // The notch window's input shape, as the X server holds it now.
    QRect notchShape() const { return NotchWindow::shape(m_box->display()); }
    // The open panel's content in screen coordinates, from its input shape
    // (the content and its slack), or none while it is closed.
    std::optional<QRect> openContent() const { return NotchWindow::openContent(m_box->display()); }

    std::optional<QRect> waitForOpen(int timeoutMs) const
    {
        const QDeadlineTimer deadline(timeoutMs);
        // Open once the panel's frame has stopped springing: the same
        // content twice, a little apart.
        std::optional<QRect> last;
        do {
            const auto content = openContent();
            if (content && content == last)
                return content;
            last = content;
            QThread::msleep(content ? 150 : 10);
        } while (!deadline.hasExpired());
        return std::nullopt;
    }

    // Rests the pointer on the tab until the panel opens (a busy app may
    // start following the pointer late: it moves by a pixel now and then).
    std::optional<QRect> openByHover()
    {
        const QPoint tab(m_box->display().screen().width / 2, 8);
        const QDeadlineTimer deadline(60000);
        for (int step = 0; !deadline.hasExpired(); ++step) {
            if (step % 50 == 0 && !m_box->display().move(tab + QPoint(step / 50 % 2, 0)))
                return std::nullopt;
            if (const auto content = openContent())
                return content;
            QThread::msleep(20);
        }
        return std::nullopt;
    }

    QString readToken() const
    {
        QFile file(m_box->fixture().configHome() + "/Tarnwick/hook-token");
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().trimmed()) : QString();
    }

    // Polls until check() holds or the time is up; true when it held.
    static bool holdsWithin(int timeoutMs, const std::function<bool()> &check)
    {
        const QDeadlineTimer deadline(timeoutMs);
        do {
            if (check())
                return true;
            QThread::msleep(20);
        } while (!deadline.hasExpired());
        return check();
    }

    // Without a window manager our windows are the root's children: whether
    // the window titled upper lies above the one titled lower.
    bool stackedAbove(const QString &upper, const QString &lower) const
    {
        int upperAt = -1, lowerAt = -1;
        const QList<XWindow> all = m_box->display().windows(); // the root's children first, bottom to top
        for (int i = 0; i < all.size(); ++i) {
            if (!all[i].viewable)
                continue;
            if (all[i].title == upper && upperAt < 0)
                upperAt = i;
            if (all[i].title == lower && lowerAt < 0)
                lowerAt = i;
        }
        return upperAt >= 0 && lowerAt >= 0 && upperAt > lowerAt;
    }

    bool cornersClear(const XWindow &widget) const
    {
        const QImage screen = m_box->display().grab();
        const QRect g = widget.geometry;
        for (const QPoint corner : {g.topLeft(), g.topRight() - QPoint(kWidgetCorner - 1, 0),
                                    g.bottomLeft() - QPoint(0, kWidgetCorner - 1),
                                    g.bottomRight() - QPoint(kWidgetCorner - 1, kWidgetCorner - 1)}) {
            if (blackShare(screen, QRect(corner, QSize(kWidgetCorner, kWidgetCorner))) > 0)
                return false;
        }
        return true;
    }

private slots:
    void init()
    {
        m_box = std::make_unique<BlackBox>();
        BLACKBOX_START(*m_box);
        AppSettings settings;
        m_port = m_box->hookPort();
        settings.hookPort = m_port;
        QVERIFY(Storage::save(settings, "settings.json"));
        m_box->fixture().writeHomeFile("../config/Tarnwick/Tarnwick.conf", "[General]\nlaunchedBefore=true\n");
    }
    void cleanup() { m_box.reset(); }

    // The dashboard is mapped after the notch and covers the top of the
    // screen: the panel opened by hover, and later by a prompt, is above it.
    void openPanelIsAboveLaterWindows()
    {
        QString why;
        QVERIFY2(m_box->startWindowManager(&why), qPrintable(why));
        launch({"-page", "Overview"});
        QVERIFY(m_box->display().waitForWindow(NotchWindow::title, 60000));
        const auto dashboard = m_box->display().waitForWindow(kDashboardTitle, 60000);
        QVERIFY(dashboard);
        QVERIFY(m_box->display().place(dashboard->id, QRect(0, 0, 1600, 1000)));
        const QPoint centre(m_box->display().screen().width / 2, 300);
        QVERIFY(holdsWithin(60000, [&] { return m_box->display().grab().pixelColor(centre).lightness() > 150; }));

        auto content = openByHover();
        QVERIFY2(content, "the notch did not open");
        // Plain panel beside the centred tab bar (the middle may hold a card's coloured buttons).
        const auto centreArea = [](const QRect &c) { return QRect(c.left() + 20, c.bottom() - 30, 80, 20); };
        QVERIFY2(holdsWithin(60000, [&] { return darkShare(m_box->display().grab(), centreArea(*content)) > 0.8; }),
                 "the open panel is under the dashboard");
        m_box->keepScreenshot("hover");

        // Away: it closes. The dashboard comes to the front, over the notch.
        QVERIFY(m_box->display().move(QPoint(centre.x(), 900)));
        QVERIFY(holdsWithin(60000, [&] { return !openContent(); }));
        QVERIFY(m_box->display().activate(dashboard->id));
        QVERIFY(holdsWithin(60000, [&] { return m_box->display().grab().pixelColor(centre).lightness() > 150; }));

        QTRY_VERIFY_WITH_TIMEOUT(!readToken().isEmpty(), 60000);
        WaitingHook prompt(m_port, bashPrompt("make deploy"), readToken());
        content = waitForOpen(60000);
        QVERIFY2(content, "a prompt did not open the notch");
        QVERIFY2(holdsWithin(60000, [&] { return darkShare(m_box->display().grab(), centreArea(*content)) > 0.8; }),
                 "the panel opened by a prompt is under the dashboard");
        m_box->keepScreenshot("prompt");
    }

    // The dashboard raised by a request (a session card's click, the tray, a
    // second start) goes below the open panel and the pinned widgets, with
    // or without a window manager.
    void raisedDashboardStaysBelowPanelAndWidgets_data()
    {
        QTest::addColumn<bool>("windowManager");
        QTest::newRow("bare X") << false;
        QTest::newRow("openbox") << true;
    }
    void raisedDashboardStaysBelowPanelAndWidgets()
    {
        QFETCH(bool, windowManager);
        QString why;
        if (windowManager)
            QVERIFY2(m_box->startWindowManager(&why), qPrintable(why));
        WidgetSpec usage;
        usage.kind = WidgetKind::usage;
        usage.x = 100;
        usage.y = 800;
        QVERIFY(Storage::save(QList<WidgetSpec>{usage}, "widgets.json"));
        launch({"-page", "Overview", "-expandNotch", "YES", "-notchTab", "Actions"});
        const auto dashboard = m_box->display().waitForWindow(kDashboardTitle, kFollowMs);
        QVERIFY(dashboard);
        const auto widget = m_box->display().waitForWindow(kWidgetTitle, kFollowMs);
        QVERIFY(widget);
        const auto content = waitForOpen(kFollowMs);
        QVERIFY2(content, "the notch did not open");
        const QRect panelArea(content->left() + 20, content->bottom() - 30, 80, 20);
        const QRect widgetArea(widget->geometry.left() + 16, widget->geometry.bottom() - 9,
                               widget->geometry.width() - 32, 6);
        QVERIFY(m_box->display().place(dashboard->id, QRect(0, 0, 1600, 1000)));

        if (windowManager) {
            // The keyboard elsewhere, so that the dashboard taking it shows
            // the request was carried out.
            QVERIFY(m_box->display().focus(widget->id));
            QTRY_VERIFY_WITH_TIMEOUT(m_box->display().inputFocus() != dashboard->id, kFollowMs);
            AppProcess &again = m_box->launch();
            QVERIFY(again.waitForExit(kFollowMs));
            QTRY_VERIFY_WITH_TIMEOUT(m_box->display().inputFocus() == dashboard->id, kFollowMs);
        } else {
            // Another program's window over the dashboard, so that the
            // dashboard coming above it shows the request was carried out.
            AppProcess &other = m_box->launchProgram("xev", {"-name", "Mapped later", "-geometry", "1600x1000+0+0"});
            QVERIFY(other.waitForStarted());
            QVERIFY(m_box->display().waitForWindow("Mapped later", kFollowMs));
            QVERIFY(stackedAbove("Mapped later", kDashboardTitle));
            AppProcess &again = m_box->launch();
            QVERIFY(again.waitForExit(kFollowMs));
            QVERIFY2(holdsWithin(kFollowMs, [&] { return stackedAbove(kDashboardTitle, "Mapped later"); }),
                     "the dashboard was not raised");
            QVERIFY2(stackedAbove(NotchWindow::title, kDashboardTitle), "the panel is stacked under the dashboard");
            QVERIFY2(stackedAbove(kWidgetTitle, kDashboardTitle), "the widget is stacked under the dashboard");
        }

        QVERIFY2(holdsWithin(kFollowMs, [&] { return darkShare(m_box->display().grab(), panelArea) > 0.8; }),
                 "the open panel is under the dashboard");
        QVERIFY2(holdsWithin(kFollowMs, [&] { return darkShare(m_box->display().grab(), widgetArea) > 0.8; }),
                 "the widget is under the dashboard");
        m_box->keepScreenshot(windowManager ? "openbox" : "bare");
    }

    // A compositor started after the app: the open panel blends, so what
    // lies beneath shows around its content instead of a black block.
    void compositorStartedLater()
    {
        QString why;
        QVERIFY2(m_box->startWindowManager(&why), qPrintable(why));
        launch();
        QVERIFY(m_box->display().waitForWindow(NotchWindow::title, 60000));
        QVERIFY2(m_box->startCompositor(&why), qPrintable(why));
        const auto content = openByHover();
        QVERIFY2(content, "the notch did not open");
        // Faded in: the header's title shows.
        QVERIFY(m_box->display().waitForColour(QRect(content->topLeft() + QPoint(14, 10), QSize(100, 30)),
                                               QColor(235, 235, 235), 12, 60000));
        const QRect frame = panelFrame(m_box->display().screen());
        double share = 1;
        const bool clear = holdsWithin(60000, [&] {
            share = blackShare(m_box->display().grab(), frame, content->adjusted(-1, 0, 1, 1));
            return share < kMaxBlackShare;
        });
        m_box->keepScreenshot("open");
        QVERIFY2(clear, qPrintable(QString("%1 % black around the open panel").arg(share * 100, 0, 'f', 1)));
    }

    // Where the compositor offers to blur what lies behind a window (it
    // announces the blur region property on the root window), the open panel
    // asks for the blur over its content and withdraws the ask when it
    // closes; where none is offered it asks for nothing (and its glass is
    // opaque).
    void blurAskedWhereOffered_data()
    {
        QTest::addColumn<bool>("offered");
        QTest::newRow("blur offered") << true;
        QTest::newRow("no blur") << false;
    }
    void blurAskedWhereOffered()
    {
        QFETCH(bool, offered);
        QString why;
        QVERIFY2(m_box->startWindowManager(&why), qPrintable(why));
        QVERIFY2(m_box->startCompositor(&why), qPrintable(why));
        if (offered) {
            AppProcess &announce = m_box->launchProgram(
                "xprop", {"-root", "-f", kBlurRegion, "32c", "-set", kBlurRegion, "0"});
            QVERIFY(announce.waitForExit(10000));
            QVERIFY(m_box->display().rootHasProperty(kBlurRegion));
        }
        launch();
        const auto window = m_box->display().waitForWindow(NotchWindow::title, 20000);
        QVERIFY(window);
        QVERIFY2(openByHover(), "the notch did not open");
        const auto content = waitForOpen(10000);
        QVERIFY(content);
        const QString display = m_box->display().name();
        if (offered) {
            // The window covers the panel's area: its coordinates from there.
            const QPoint origin = panelFrame(m_box->display().screen()).topLeft();
            QRect asked;
            QVERIFY(holdsWithin(5000, [&] {
                asked = blurRegion(display, window->id).boundingRect().translated(origin);
                return asked.height() > content->height() / 2;
            }));
            QVERIFY2(std::abs(asked.left() - content->left()) <= 2 && std::abs(asked.right() - content->right()) <= 2
                         && asked.top() == 0 && std::abs(asked.bottom() - content->bottom()) <= 2,
                     qPrintable(QString("blur over %1,%2 %3x%4; content %5,%6 %7x%8")
                                    .arg(asked.x()).arg(asked.y()).arg(asked.width()).arg(asked.height())
                                    .arg(content->x()).arg(content->y()).arg(content->width())
                                    .arg(content->height())));
        } else {
            QVERIFY(blurRegion(display, window->id).isEmpty());
        }
        m_box->keepScreenshot(offered ? "blur-offered" : "no-blur");

        // Closed: no blur asked.
        QVERIFY(m_box->display().move(QPoint(5, m_box->display().screen().height - 5)));
        QVERIFY(holdsWithin(10000, [&] { return !openContent(); }));
        QVERIFY(holdsWithin(5000, [&] { return blurRegion(display, window->id).isEmpty(); }));
    }

    // A compositor that goes while the app runs: the collapsed notch and the
    // widgets are masked to their outlines at once, not left on black.
    void compositorStopped()
    {
        WidgetSpec usage;
        usage.kind = WidgetKind::usage;
        QVERIFY(Storage::save(QList<WidgetSpec>{usage}, "widgets.json"));
        QString why;
        QVERIFY2(m_box->startWindowManager(&why), qPrintable(why));
        QVERIFY2(m_box->startCompositor(&why), qPrintable(why));
        launch();
        QVERIFY(m_box->display().waitForWindow(NotchWindow::title, 60000));
        const auto widget = m_box->display().waitForWindow(kWidgetTitle, 60000);
        QVERIFY(widget);
        const QRect frame = panelFrame(m_box->display().screen());
        QVERIFY(holdsWithin(60000, [&] { return cornersClear(*widget); }));
        // The notch window is mapped before the widget, but under a loaded
        // machine its first composited frame may come later than the widget's.
        double startShare = 1;
        int looks = 0;
        const bool startClear = holdsWithin(60000, [&] {
            ++looks;
            startShare = blackShare(m_box->display().grab(), frame);
            return startShare < kMaxBlackShare;
        });
        if (looks > 1)
            qInfo("the notch was clear only at look %d", looks);
        QVERIFY2(startClear, qPrintable(QString("%1 % black around the notch").arg(startShare * 100, 0, 'f', 1)));
        m_box->keepScreenshot("composited");

        QVERIFY2(m_box->stopCompositor(&why), qPrintable(why));
        double share = 1;
        const bool notchClear = holdsWithin(kFollowMs, [&] {
            share = blackShare(m_box->display().grab(), frame);
            return share < kMaxBlackShare;
        });
        const bool widgetClear = holdsWithin(kFollowMs, [&] { return cornersClear(*widget); });
        m_box->keepScreenshot("stopped");
        QVERIFY2(notchClear, qPrintable(QString("%1 % black where the notch hangs").arg(share * 100, 0, 'f', 1)));
        QVERIFY2(widgetClear, "the widget's corners are black");
    }

    // Under a window manager, a widget dragged with a mouse's relative moves
    // is saved where its frame went, and opens there after a restart.
    void widgetDragUnderAWindowManager()
    {
        WidgetSpec usage;
        usage.kind = WidgetKind::usage;
        QVERIFY(Storage::save(QList<WidgetSpec>{usage}, "widgets.json"));
        QString why;
        QVERIFY2(m_box->startWindowManager(&why), qPrintable(why));
        AppProcess &app = launch();
        const auto widget = m_box->display().waitForWindow(kWidgetTitle, 60000);
        QVERIFY(widget);
        // Placed and painted: it stands still.
        QRect before;
        QVERIFY(holdsWithin(60000, [&] {
            const QRect now = m_box->display().findWindow(kWidgetTitle)->geometry;
            const bool still = now == before;
            before = now;
            return still;
        }));
        const QPoint by(-200, 150);
        // The card's bottom padding is background, where a press drags.
        const QPoint grip(before.center().x(), before.bottom() - 5);
        QVERIFY(m_box->display().dragBy(grip, by, 20));
        const QPoint expected = QPoint(before.left(), before.bottom() + 1) + by;
        const auto savedCorner = [] {
            const auto widgets = Storage::load<QList<WidgetSpec>>("widgets.json").value_or(QList<WidgetSpec>());
            return widgets.size() == 1 && widgets[0].x && widgets[0].y ? QPoint(qRound(*widgets[0].x), qRound(*widgets[0].y))
                                                                      : QPoint(-1, -1);
        };
        const auto near = [](QPoint a, QPoint b) { return (a - b).manhattanLength() <= 4; };
        QVERIFY2(holdsWithin(60000, [&] { return near(savedCorner(), expected); }),
                 qPrintable(QString("saved %1,%2, dragged to %3,%4")
                                .arg(savedCorner().x()).arg(savedCorner().y()).arg(expected.x()).arg(expected.y())));
        const QRect moved = m_box->display().findWindow(kWidgetTitle)->geometry;
        QVERIFY(near(QPoint(moved.left(), moved.bottom() + 1), expected));
        m_box->keepScreenshot("dragged");

        app.stop();
        QVERIFY(holdsWithin(60000, [&] { return !m_box->display().findWindow(kWidgetTitle); }));
        launch();
        QVERIFY(m_box->display().waitForWindow(kWidgetTitle, 60000));
        QVERIFY(holdsWithin(60000, [&] {
            const QRect again = m_box->display().findWindow(kWidgetTitle)->geometry;
            return near(QPoint(again.left(), again.bottom() + 1), expected);
        }));
    }

    // A pointer that only ever jumps (remote desktops, tablets, scripts)
    // makes no device motion: hover still opens the notch and leaving still
    // closes it (how soon is for the benchmarks; the log shows it).
    void warpedPointerOpensAndCloses()
    {
        launch();
        QVERIFY(m_box->display().waitForWindow(NotchWindow::title, 60000));
        const QPoint tab(m_box->display().screen().width / 2, 8);
        const QPoint away(tab.x(), 900);
        for (int round = 0; round < 3; ++round) {
            QVERIFY(m_box->display().warp(away));
            // Long enough for the watcher to rest far away.
            QTest::qWait(1500);
            QElapsedTimer clock;
            clock.start();
            const QRect collapsed = notchShape();
            QVERIFY(m_box->display().warp(tab));
            // The hover is seen in time when the panel starts to open; the
            // opening's own motion then takes as long as its spring does.
            const bool opening = holdsWithin(kFollowMs, [&] { return notchShape().height() > collapsed.height(); });
            QVERIFY2(opening, qPrintable(QString("round %1: not opening %2 ms after the jump").arg(round).arg(clock.elapsed())));
            const auto open = waitForOpen(60000);
            QVERIFY(open);
            const QRect opened = notchShape();
            clock.restart();
            QVERIFY(m_box->display().warp(away));
            QVERIFY2(holdsWithin(kFollowMs, [&] { return notchShape().height() < opened.height(); }),
                     qPrintable(QString("round %1: not closing %2 ms after leaving").arg(round).arg(clock.elapsed())));
            QVERIFY(holdsWithin(60000, [&] { return !openContent(); }));
        }
    }

    // Opened at start, before anything has hovered it: with no compositor
    // the window is cut to the panel's outline from its first frame (no
    // black ears or square corners around it).
    void expandedAtStartIsMasked_data()
    {
        QTest::addColumn<bool>("windowManager");
        QTest::newRow("bare X") << false;
        QTest::newRow("openbox") << true;
    }
    void expandedAtStartIsMasked()
    {
        QFETCH(bool, windowManager);
        QString why;
        if (windowManager)
            QVERIFY2(m_box->startWindowManager(&why), qPrintable(why));
        launch({"-expandNotch", "YES"});
        QVERIFY(m_box->display().waitForWindow(NotchWindow::title, 60000));
        const auto content = waitForOpen(60000);
        QVERIFY2(content, "the notch did not open");
        const QRect frame = panelFrame(m_box->display().screen());
        double share = 1;
        bool cornersWhite = false;
        const bool clear = holdsWithin(60000, [&] {
            const QImage screen = m_box->display().grab();
            share = blackShare(screen, frame, content->adjusted(-1, 0, 1, 1));
            // The content's bottom corners are rounded: their outermost
            // pixels show the white root.
            const QRect corner(0, 0, kWidgetCorner, kWidgetCorner);
            cornersWhite = blackShare(screen, corner.translated(content->bottomLeft() - QPoint(0, kWidgetCorner - 1))) == 0
                && blackShare(screen, corner.translated(content->bottomRight() - QPoint(kWidgetCorner - 1, kWidgetCorner - 1))) == 0;
            return share < kMaxBlackShare && cornersWhite;
        });
        m_box->keepScreenshot("expanded-at-start");
        QVERIFY2(clear, qPrintable(QString("%1 % black around the panel, corners %2")
                                       .arg(share * 100, 0, 'f', 1)
                                       .arg(cornersWhite ? "clear" : "black")));
    }

    // A task long enough to wrap onto three lines sits wholly inside the
    // tasks widget's card: text rows end well inside the card, none touches
    // its top or bottom edge.
    void wrappedTaskFitsItsCard()
    {
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        const QString longTask = QStringLiteral(
            "Rewrite the importer so that every malformed row is kept aside with its line number, "
            "reported once at the end, and never silently dropped from the totals");
        const QByteArray lines =
            QStringLiteral("{\"type\":\"user\",\"sessionId\":\"tasks-1\",\"cwd\":\"/src/importer\",\"timestamp\":\"%1\","
                           "\"message\":{\"role\":\"user\",\"content\":\"Fix the importer\"}}\n"
                           "{\"type\":\"assistant\",\"sessionId\":\"tasks-1\",\"cwd\":\"/src/importer\",\"timestamp\":\"%1\","
                           "\"message\":{\"id\":\"m-1\",\"model\":\"claude-sonnet-4-5\",\"usage\":{\"input_tokens\":10,"
                           "\"output_tokens\":5},\"content\":[{\"type\":\"tool_use\",\"name\":\"TodoWrite\",\"input\":"
                           "{\"todos\":[{\"content\":\"Read the importer\",\"status\":\"completed\"},"
                           "{\"content\":\"%2\",\"status\":\"in_progress\"},"
                           "{\"content\":\"Ship it\",\"status\":\"pending\"}]}}]}}\n")
                .arg(now, longTask)
                .toUtf8();
        m_box->fixture().writeHomeFile(".claude/projects/-src-importer/tasks-1.jsonl", lines);
        WidgetSpec tasks;
        tasks.kind = WidgetKind::todos;
        tasks.sessionId = QStringLiteral("tasks-1");
        QVERIFY(Storage::save(QList<WidgetSpec>{tasks}, "widgets.json"));
        launch();
        const auto widget = m_box->display().waitForWindow(kWidgetTitle, 60000);
        QVERIFY(widget);

        // Rows of the card that hold light text pixels, once the tasks show
        // (the header and at least three bands of task text below it).
        QList<int> textRows;
        QRect card;
        const bool shown = holdsWithin(60000, [&] {
            const auto now = m_box->display().findWindow(kWidgetTitle);
            if (!now)
                return false;
            card = now->geometry;
            const QImage screen = m_box->display().grab();
            textRows.clear();
            for (int y = card.top() + kWidgetCorner; y <= card.bottom() - kWidgetCorner; ++y) {
                int light = 0;
                for (int x = card.left() + 12; x < card.right() - 12; ++x)
                    light += screen.pixelColor(x, y).lightness() > 120;
                if (light > 0)
                    textRows.append(y);
            }
            int bands = 0;
            for (int i = 0; i < textRows.size(); ++i)
                bands += i == 0 || textRows[i] > textRows[i - 1] + 1;
            return bands >= 4;
        });
        m_box->keepScreenshot("wrapped-task");
        QVERIFY2(shown, qPrintable(QString("the tasks did not show in %1 text rows").arg(textRows.size())));
        // Cut text runs into the card's edge; whole text leaves a margin.
        constexpr int kMargin = 6;
        QVERIFY2(textRows.first() >= card.top() + kMargin, qPrintable(QString("text at %1, card top %2").arg(textRows.first()).arg(card.top())));
        QVERIFY2(textRows.last() <= card.bottom() - kMargin, qPrintable(QString("text at %1, card bottom %2").arg(textRows.last()).arg(card.bottom())));
    }

    // The Actions tab's "Action name" field, typed into: a dark well with
    // the typed text standing out from it (no white box), under openbox.
    void typedTextFieldIsReadable()
    {
        QString why;
        QVERIFY2(m_box->startWindowManager(&why), qPrintable(why));
        launch({"-expandNotch", "YES", "-notchTab", "Actions"});
        QVERIFY(m_box->display().waitForWindow(NotchWindow::title, 60000));
        const auto content = waitForOpen(60000);
        QVERIFY(content);
        // The field row under the header: "Action name" on the left half.
        const QRect field(content->left() + 16, content->top() + 57, 280, 24);
        QVERIFY(m_box->display().click(field.center()));
        QVERIFY(m_box->display().type("deploy staging"));
        QVERIFY(holdsWithin(60000, [&] {
            const QImage screen = m_box->display().grab();
            const QColor well = screen.pixelColor(field.right() - 10, field.center().y());
            int light = 0;
            for (int x = field.left() + 8; x < field.left() + 120; ++x)
                for (int y = field.top() + 4; y < field.bottom() - 4; ++y)
                    light += screen.pixelColor(x, y).lightness() > well.lightness() + 100;
            return well.lightness() < 40 && light > 20;
        }));
        m_box->keepScreenshot("typed");
    }

    // The desktop's top panel appears (or changes height) after the app: the
    // tab follows the work area the desktop announces on the root window.
    void tabFollowsATopPanelThatComesLater()
    {
        launch();
        QVERIFY(m_box->display().waitForWindow(NotchWindow::title, 20000));
        QVERIFY(holdsWithin(10000, [&] { return !notchShape().isEmpty(); }));
        const QRect before = notchShape();
        const int width = m_box->display().screen().width, height = m_box->display().screen().height;
        for (const int panel : {40, 30}) {
            QVERIFY(m_box->display().setRootCardinals("_NET_WORKAREA", {0, quint32(panel), quint32(width),
                                                                        quint32(height - panel)}));
            QVERIFY2(holdsWithin(10000, [&] { return notchShape().bottom() == before.bottom() + panel - 24; }),
                     qPrintable(QString("a %1 px top panel: the tab's shape is %2 px high, was %3")
                                    .arg(panel).arg(notchShape().height()).arg(before.height())));
        }
    }

    // Without a window manager the keyboard follows the pointer (PointerRoot).
    // A field of the open panel takes the keyboard; once the panel closes it
    // is handed back to the pointer, not left on the closed notch.
    void focusGoesBackToThePointerWithoutAWindowManager()
    {
        QCOMPARE(m_box->display().inputFocus(), XvfbDisplay::pointerRootFocus);
        launch({"-expandNotch", "YES", "-notchTab", "Actions"});
        const auto notch = m_box->display().waitForWindow(NotchWindow::title, 20000);
        QVERIFY(notch);
        const auto content = waitForOpen(20000);
        QVERIFY(content);
        const QRect field(content->left() + 16, content->top() + 57, 280, 24); // "Action name"
        QVERIFY(m_box->display().click(field.center()));
        QVERIFY(holdsWithin(10000, [&] { return m_box->display().inputFocus() == notch->id; }));
        QVERIFY(m_box->display().type("deploy"));

        QVERIFY(m_box->display().click(QPoint(content->center().x(), 900)));
        QVERIFY(holdsWithin(10000, [&] { return !openContent(); }));
        QVERIFY2(holdsWithin(10000, [&] { return m_box->display().inputFocus() == XvfbDisplay::pointerRootFocus; }),
                 qPrintable(QString("the focus is on window %1").arg(m_box->display().inputFocus())));
    }

    // Without a window manager a window mapped while the panel is open (a
    // terminal the panel started, the dashboard) comes on top of the stack:
    // the open panel goes above it again.
    void openPanelStaysAboveAWindowMappedMeanwhile()
    {
        launch({"-expandNotch", "YES", "-notchTab", "Actions"});
        QVERIFY(m_box->display().waitForWindow(NotchWindow::title, 20000));
        const auto content = waitForOpen(20000);
        QVERIFY(content);
        const QRect plain(content->left() + 20, content->bottom() - 30, 80, 20);
        QVERIFY(holdsWithin(5000, [&] { return darkShare(m_box->display().grab(), plain) > 0.8; }));

        AppProcess &window = m_box->launchProgram(
            "xev", {"-name", "Mapped later", "-geometry", QString("%1x%2+%3+0").arg(content->width() + 100)
                                                              .arg(content->bottom() + 100).arg(content->left() - 50)});
        QVERIFY(window.waitForStarted());
        QVERIFY(m_box->display().waitForWindow("Mapped later", 20000));
        QVERIFY2(holdsWithin(5000, [&] { return darkShare(m_box->display().grab(), plain) > 0.8; }),
                 "the open panel is under the window mapped after it");
        m_box->keepScreenshot("mapped-later");
    }
};

QTEST_MAIN(DesktopBlackBoxTest)
#include "tst_desktopblackbox.moc"
