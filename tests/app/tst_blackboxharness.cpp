// The black-box harness against a probe: this program started again as a
// small window of known title, place, colour and input shape, which reports
// the presses and keys it receives on standard output.
#include "support/blackbox/blackbox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QtTest>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdio>

namespace {

// The variable picks the role of this program: launchProbe() sets it for the child, and main()
// looks only at whether it is set, not at its value.
constexpr auto probeVariable = "TARNWICK_HARNESS_PROBE";
constexpr auto probeTitle = "Harness probe";
const QColor probeColour("#2a6fdb");
const QRect probeGeometry(120, 80, 240, 160);
// Only the left half takes pointer input; presses on the right half reach the root.
const QRect probeInput(0, 0, 120, 160);

class Probe : public QWidget
{
protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Positions are relative to the window, so a press at screen point (150, 120) on a window
        // at (120, 80) is reported as "press 30 40".
        report(QStringLiteral("press %1 %2").arg(event->position().x()).arg(event->position().y()));
    }
    void keyPressEvent(QKeyEvent *event) override { report("key " + event->text()); }

private:
    static void report(const QString &line)
    {
        std::printf("%s\n", qPrintable(line));
        // Output that does not go to a terminal is block-buffered; without the flush a line would
        // sit in the probe while the test waits for it.
        std::fflush(stdout);
    }
};

int runProbe(int argc, char **argv)
{
    QApplication app(argc, argv);
    Probe probe;
    probe.setWindowTitle(probeTitle);
    probe.setFocusPolicy(Qt::StrongFocus);
    QPalette palette = probe.palette();
    palette.setColor(QPalette::Window, probeColour);
    probe.setPalette(palette);
    probe.setAutoFillBackground(true);
    probe.setGeometry(probeGeometry);

    // Shaped before it is mapped, so the window is never seen without its shape.
    auto *x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    const xcb_rectangle_t input{int16_t(probeInput.x()), int16_t(probeInput.y()), uint16_t(probeInput.width()),
                                uint16_t(probeInput.height())};
    // Only the input shape is cut, in window coordinates; the bounding shape stays whole, so all
    // 240x160 pixels are still painted. winId() creates the native window here, ahead of show(),
    // so there is an id to shape.
    xcb_shape_rectangles(x11->connection(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                         xcb_window_t(probe.winId()), 0, 0, 1, &input);
    // Qt sends its own requests over this same connection, so the shape reaches the server before
    // the map request that show() causes.
    xcb_flush(x11->connection());
    probe.show();
    return app.exec();
}

} // namespace

class BlackBoxHarnessTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<BlackBox> m_box;

    // Needs the box made by init(), and the application object in main(), without which
    // applicationFilePath() has no answer.
    AppProcess &launchProbe()
    {
        QProcessEnvironment env;
        env.insert(probeVariable, "1");
        return m_box->launchProgram(QCoreApplication::applicationFilePath(), {}, env);
    }

private slots:
    void init()
    {
        m_box = std::make_unique<BlackBox>(XvfbDisplay::Screen{800, 600, 24});
        BLACKBOX_START(*m_box);
    }
    // Qt Test runs this after a failed test as well, so no test starts with the box of the one
    // before.
    void cleanup() { m_box.reset(); }

    void emptyScreenIsWhite()
    {
        const QImage screen = m_box->display().grab();
        QCOMPARE(screen.size(), QSize(800, 600));
        QCOMPARE(screen.pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(screen.pixel(799, 599), qRgb(255, 255, 255));
        QVERIFY(!m_box->display().windowShown(probeTitle));
    }

    void findsProbeByTitleAndColour()
    {
        AppProcess &probe = launchProbe();
        QVERIFY(probe.waitForStarted());
        const auto window = m_box->display().waitForWindow(probeTitle);
        QVERIFY(window);
        QCOMPARE(window->geometry, probeGeometry);
        QCOMPARE(m_box->display().inputShape(window->id), QRegion(probeInput));

        const auto inside = m_box->display().waitForColour(window->geometry, probeColour);
        QVERIFY(inside);
        QCOMPARE(*inside, probeGeometry.topLeft());
        const QImage screen = m_box->display().grab();
        // The strip covers rows 0 to 79, and the probe begins at row 80: its colour must not be
        // found above it.
        QVERIFY(!findColour(screen, QRect(0, 0, 800, probeGeometry.top()), probeColour, 8));
        QVERIFY(findColour(screen, QRect(0, 0, 10, 10), Qt::white));
        // A grab of a part of the screen holds only that part.
        const QImage part = m_box->display().grab(window->geometry.adjusted(10, 10, -10, -10));
        // Ten pixels off each side leave 220x140, and the part's pixel (0, 0) is the screen's
        // (130, 90).
        QCOMPARE(part.size(), probeGeometry.size() - QSize(20, 20));
        QCOMPARE(part.pixel(0, 0), probeColour.rgb());
    }

    void clicksAndTypesIntoProbe()
    {
        AppProcess &probe = launchProbe();
        QVERIFY(probe.waitForStarted());
        const auto window = m_box->display().waitForWindow(probeTitle);
        QVERIFY(window);

        // The right half lets the press through to the root; X delivers in
        // order, so once the left press is seen the right one had its chance.
        QVERIFY(m_box->display().click(window->geometry.topLeft() + QPoint(200, 50)));
        QVERIFY(m_box->display().click(window->geometry.topLeft() + QPoint(30, 40)));
        QVERIFY(probe.waitForOutput("press 30 40\n"));
        // The whole output is compared: had the right half taken its press, "press 200 50" would
        // stand before this line.
        QCOMPARE(probe.output(), QByteArray("press 30 40\n"));

        QVERIFY(m_box->display().focus(window->id));
        QVERIFY(m_box->display().type("hi"));
        QVERIFY(m_box->display().key("Return"));
        // Return's text is a carriage return, hence "\r" before the newline. It is typed last, so
        // waiting for it covers "h" and "i" too.
        QVERIFY(probe.waitForOutput("key \r\n"));
        QCOMPARE(probe.output(), QByteArray("press 30 40\nkey h\nkey i\nkey \r\n"));
    }

    void keepsScreenshotAsArtefact()
    {
        AppProcess &probe = launchProbe();
        QVERIFY(probe.waitForStarted());
        // Waits until the probe is painted; a started process may not have drawn its window yet,
        // and the screenshot would miss it.
        QVERIFY(m_box->display().waitForColour(probeGeometry, probeColour));

        const QString path = m_box->keepScreenshot("probe");
        QVERIFY(path.startsWith(BlackBox::artifactsFolder() + "/keepsScreenshotAsArtefact"));
        const QImage kept(path);
        QCOMPARE(kept.size(), QSize(800, 600));
        QVERIFY(findColour(kept, probeGeometry, probeColour));
        // replace() changes the string in place, so it works on a copy and path still names the
        // picture.
        QVERIFY(QFile::exists(QString(path).replace(".png", ".windows.txt")));
        // Reached only when the checks above pass; a failed one returns early and leaves the
        // picture to look at.
        QFile::remove(path);
    }

    void displayThatCannotStartFails()
    {
        XvfbDisplay broken({800, 600, 7}); // no such depth
        QString why;
        QVERIFY(!broken.start(&why));
        QVERIFY2(why.contains("Xvfb"), qPrintable(why));
        // A display that failed to start must still answer queries, with an empty list and a null
        // image.
        QVERIFY(broken.windows().isEmpty());
        QVERIFY(broken.grab().isNull());
    }
};

int main(int argc, char **argv)
{
    // Decided before any application object exists: a process may hold only one, and runProbe()
    // makes its own QApplication. Without this branch the child would run the suite and start
    // further children.
    if (qEnvironmentVariableIsSet(probeVariable))
        return runProbe(argc, argv);
    // The test side opens no window of its own, so it needs no GUI application and no display
    // before the box starts one.
    QCoreApplication app(argc, argv);
    BlackBoxHarnessTest test;
    // QTEST_MAIN would do this itself; a hand-written main() has to.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_blackboxharness.moc"
