#pragma once

#include "support/blackbox/appprocess.h"
#include "support/blackbox/xvfbdisplay.h"
#include "support/testenvironment.h"

#include <QColor>
#include <QtTest>

#include <memory>
#include <vector>

// Drives the real application from outside, as a user would: its own Xvfb
// server (white root), a fixture home, the tarnwick binary, and screenshots of
// failures kept as test artefacts.
//
//     class MyTest : public QObject {
//         Q_OBJECT
//         std::unique_ptr<BlackBox> m_box;
//     private slots:
//         void init() { m_box = std::make_unique<BlackBox>(); BLACKBOX_START(*m_box); }
//         void cleanup() { m_box.reset(); }   // keeps a screenshot when the test failed
//         void opensDashboard() {
//             m_box->fixture().writeHomeFile(".claude/settings.json", "{}");
//             AppProcess &app = m_box->launch({"-page", "Settings"});
//             const auto window = m_box->display().waitForWindow("Tarnwick");
//             QVERIFY(window);
//             QVERIFY(m_box->display().waitForColour(window->geometry, QColor("#1f6feb"), 8));
//             m_box->display().click(window->geometry.center());
//         }
//     };
//
// Link the test with tarnwick_blackbox (see tests/app/CMakeLists.txt). Screenshots
// go to <build>/artifacts/<test program>/<function>-<label>.png, with the window
// list beside them, and the path is printed in the test log: on failure by
// itself, on request through keepScreenshot("label").
//
// The environment variables of the fixture home (HOME, XDG_DATA_HOME,
// XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR 0700) are set in the test
// process too, so the test reads the same files the app writes.
class BlackBox
{
public:
    explicit BlackBox(XvfbDisplay::Screen screen = {});
    // Keeps a screenshot when the current test function failed, then stops
    // every program it launched and the display.
    ~BlackBox();
    BlackBox(const BlackBox &) = delete;
    BlackBox &operator=(const BlackBox &) = delete;

    // The tools a black-box test needs that are not installed (empty when none).
    static QString missingTools() { return XvfbDisplay::missingTools(); }
    bool start(QString *error);

    XvfbDisplay &display() { return *m_display; }
    TestEnvironment &fixture() { return m_home; }

    // Starts the tarnwick binary on the display with the fixture home, the
    // xcb platform and no session bus. `environment` adds or overrides
    // variables. The program lives until stop(), or until the BlackBox goes.
    // The app listens on hookPort(), never on the usual port: when the
    // fixture has no settings.json, one with the defaults and that port is
    // written; one that names the usual port gets that port in its place.
    AppProcess &launch(const QStringList &arguments = {}, const QProcessEnvironment &environment = {});
    // The free loopback port this box's apps listen on (chosen on first use).
    quint16 hookPort();
    // What launch() does to the fixture's settings.json; a test that fills
    // the data folder before the launch calls it first.
    void giveTheAppAPortOfItsOwn();
    // The same for any other program (a probe, a helper).
    AppProcess &launchProgram(const QString &program, const QStringList &arguments = {},
                              const QProcessEnvironment &environment = {});

    // A window manager (openbox) and a compositor (picom) on the display, as
    // a desktop session has them. Each start waits until the program has
    // taken over (false, with the reason, when it does not or is not
    // installed); stopCompositor() kills it, as a crash or a session that
    // turns it off would, and waits until its selection is gone.
    bool startWindowManager(QString *error);
    bool startCompositor(QString *error);
    bool stopCompositor(QString *error);

    // Saves the screen (and the window list beside it) under
    // artifactsFolder(), prints the path to the test log, and returns it.
    QString keepScreenshot(const QString &label);

    static QString appPath();
    // <build>/artifacts/<test program>
    static QString artifactsFolder();

private:
    std::unique_ptr<XvfbDisplay> m_display;
    TestEnvironment m_home;
    std::vector<std::unique_ptr<AppProcess>> m_programs;
    AppProcess *m_compositor = nullptr;
    quint16 m_hookPort = 0;
};

// In init() or a test function: skips when the tools are not installed, fails
// when they are but the display does not start.
#define BLACKBOX_START(box)                                                                                            \
    do {                                                                                                               \
        if (const QString missing_ = BlackBox::missingTools(); !missing_.isEmpty())                                    \
            QSKIP(qPrintable("Not installed: " + missing_ + " (scripts/deps.sh installs them)"));                      \
        QString why_;                                                                                                  \
        QVERIFY2((box).start(&why_), qPrintable(why_));                                                                \
    } while (false)
