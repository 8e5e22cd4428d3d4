#include "support/blackbox/blackbox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr auto notchTitle = "Tarnwick notch";
const QByteArray notFirstLaunch = "[General]\nlaunchedBefore=true\n";
// The opening runs this many times slower, so that its frames can be caught.
constexpr int kSlowdown = 12;

// A compositing manager owns the display's _NET_WM_CM_S0 selection.
bool compositorRunning(const QString &display)
{
    xcb_connection_t *c = xcb_connect(display.toLatin1().constData(), nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return false;
    }
    const QByteArray name = "_NET_WM_CM_S0";
    bool owned = false;
    if (auto *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, name.size(), name.constData()), nullptr)) {
        if (atom->atom != XCB_ATOM_NONE) {
            if (auto *owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr)) {
                owned = owner->owner != XCB_WINDOW_NONE;
                std::free(owner);
            }
        }
        std::free(atom);
    }
    xcb_disconnect(c);
    return owned;
}

bool dark(QRgb pixel)
{
    return qRed(pixel) < 70 && qGreen(pixel) < 70 && qBlue(pixel) < 70;
}

// The dark panel hanging from the top of the screen: where the dark run of
// a row starts and ends, and how far down the rows are dark.
struct Run {
    int left = -1;
    int right = -1;
    int width() const { return left < 0 ? 0 : right - left + 1; }
};
Run darkRun(const QImage &screen, int y)
{
    Run run;
    for (int x = 0; x < screen.width(); ++x) {
        if (dark(screen.pixel(x, y))) {
            if (run.left < 0)
                run.left = x;
            run.right = x;
        }
    }
    return run;
}
struct Measured {
    int height = 0;
    int width = 0;
    int left = 0;
};
Measured measure(const QImage &screen)
{
    // Its content (light text, icons) leaves every row's outer edges dark.
    Measured m;
    while (m.height < screen.height() && darkRun(screen, m.height).width() >= 100)
        ++m.height;
    if (m.height < 4)
        return m;
    const Run middle = darkRun(screen, m.height / 2);
    m.left = middle.left;
    m.width = middle.width();
    return m;
}

} // namespace

// The notch opening as it shows on screen, slowed down and caught about a
// third of the way: partly open, drawn with its outline (rounded lower
// corners, white desktop around it), with and without a compositor.
class MotionBlackBoxTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<BlackBox> m_box;

private slots:
    void init()
    {
        m_box = std::make_unique<BlackBox>();
        BLACKBOX_START(*m_box);
        m_box->fixture().writeHomeFile("../config/Tarnwick/Tarnwick.conf", notFirstLaunch);
    }
    void cleanup() { m_box.reset(); }

    void openingCaughtMidway_data()
    {
        QTest::addColumn<bool>("compositor");
        QTest::newRow("no compositor") << false;
        QTest::newRow("picom") << true;
    }
    void openingCaughtMidway()
    {
        QFETCH(bool, compositor);
        XvfbDisplay &display = m_box->display();
        if (compositor) {
            if (QStandardPaths::findExecutable("picom").isEmpty())
                QSKIP("picom is not installed");
            m_box->launchProgram("picom", {"--backend", "xrender", "--no-fading-openclose"});
            QVERIFY(QTest::qWaitFor([&] { return compositorRunning(display.name()); }, 60000));
        }
        QProcessEnvironment environment;
        environment.insert("TARNWICK_SLOW_MOTION", QString::number(kSlowdown));
        m_box->launch({}, environment);
        const auto window = display.waitForWindow(notchTitle, 60000);
        QVERIFY(window);
        const QRect topArea(0, 0, display.screen().width, 640);
        // The closed tab, once it shows the same in two grabs in a row. (A
        // compositor that has just started may show a window dark for a moment
        // before it composites its content.)
        Measured closed, last;
        QVERIFY(QTest::qWaitFor([&] {
            const Measured now = measure(display.grab(topArea));
            const bool steady = now.height >= 20 && now.height < 100 && now.height == last.height
                && now.width == last.width;
            last = now;
            if (steady)
                closed = now;
            return steady;
        }, 60000));

        // Resting on the tab opens the panel (the last pixel of the way comes
        // as a device's motion); every frame of the slowed opening is grabbed
        // until it has not changed for a while.
        const QPoint onTab(display.screen().width / 2, closed.height / 2);
        QVERIFY(display.move(onTab + QPoint(0, 80)));
        QTest::qWait(200);
        QVERIFY(display.move(onTab - QPoint(1, 0)));
        QProcess nudge;
        nudge.setProcessEnvironment(display.environment());
        nudge.start("xdotool", {"mousemove_relative", "--sync", "--", "1", "0"});
        QVERIFY(nudge.waitForFinished(5000));
        struct Frame {
            QImage image;
            Measured size;
        };
        std::vector<Frame> frames;
        QElapsedTimer clock, still;
        clock.start();
        still.start();
        while (clock.elapsed() < 30000 && !(still.elapsed() > 1500 && frames.back().size.height > closed.height + 50)) {
            QImage image = display.grab(topArea);
            const Measured size = measure(image);
            if (frames.empty() || size.height != frames.back().size.height || size.width != frames.back().size.width)
                still.restart();
            frames.push_back({std::move(image), size});
        }
        const Measured open = frames.back().size;
        QVERIFY2(open.height > closed.height + 100, qPrintable(QString::number(open.height)));

        // The frame nearest a third of the way.
        const int third = closed.height + (open.height - closed.height) / 3;
        const Frame *caught = nullptr;
        for (const Frame &frame : frames)
            if (!caught || std::abs(frame.size.height - third) < std::abs(caught->size.height - third))
                caught = &frame;
        const QString path = BlackBox::artifactsFolder() + QStringLiteral("/opening-third-%1.png")
                                                               .arg(compositor ? "picom" : "plain");
        QDir().mkpath(BlackBox::artifactsFolder());
        caught->image.save(path);
        qInfo("third of the opening: %s (%d of %d px high)", qPrintable(path), caught->size.height, open.height);
        QVERIFY2(caught->size.height > closed.height + 20 && caught->size.height < open.height - 20,
                 qPrintable(QString::number(caught->size.height)));

        // Partly open: narrower than open, wider than the tab; centred.
        const Measured &m = caught->size;
        QVERIFY2(m.width > closed.width && m.width < open.width, qPrintable(QString::number(m.width)));
        QVERIFY(std::abs(m.left + m.width / 2 - display.screen().width / 2) <= 2);
        // Drawn as the outline, not as a rectangle: the lower corners are
        // rounded (the desktop shows in them), the middle of the lower edge is
        // dark, and below it lies the desktop.
        const QImage &image = caught->image;
        const Run lowest = darkRun(image, m.height - 1);
        QVERIFY2(lowest.left >= m.left + 4 && lowest.right <= m.left + m.width - 5,
                 qPrintable(QString("lowest row %1..%2, middle row %3 wide from %4")
                                .arg(lowest.left).arg(lowest.right).arg(m.width).arg(m.left)));
        for (int y = m.height + 40; y < m.height + 60; ++y)
            QCOMPARE(darkRun(image, y).width(), 0);
        // The top edge flares out with the ears: wider at the very top.
        const Run top = darkRun(image, 0);
        QVERIFY2(top.width() >= m.width + 10, qPrintable(QString("%1 vs %2").arg(top.width()).arg(m.width)));
    }
};

QTEST_MAIN(MotionBlackBoxTest)
#include "tst_motionblackbox.moc"
