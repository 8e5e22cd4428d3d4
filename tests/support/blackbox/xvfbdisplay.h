#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegion>
#include <QString>

#include <optional>

struct xcb_connection_t;
struct xcb_screen_t;

// The first point inside `region` of `image` whose colour is within
// `tolerance` of `colour` on each of red, green and blue.
std::optional<QPoint> findColour(const QImage &image, const QRect &region, const QColor &colour, int tolerance = 0);

// Filled shapes of exactly `colour` inside `region`, top to bottom: for each,
// a point a few pixels below the top of its first horizontal run at least
// minRun pixels long (a filled button, never a glyph). Shapes are taken to be
// at most 44 pixels high: a run below an earlier one, overlapping it and
// within that height, belongs to it.
QList<QPoint> findSolidRuns(const QImage &image, const QRect &region, const QColor &colour, int minRun);

// A top-level or child window as the X server sees it.
struct XWindow
{
    quint32 id = 0;
    QString title;    // _NET_WM_NAME, else WM_NAME
    QRect geometry;   // in root (screen) coordinates
    bool viewable = false; // mapped, and every ancestor mapped
};

// Size and depth of the virtual screen.
struct XvfbScreen
{
    int width = 1600;
    int height = 1000;
    int depth = 24;
};

// A private Xvfb server with a white root window (white under a compositor
// too), and the means to look at it
// and act on it from outside: windows by title, input shapes, screen grabs,
// pointer and keyboard (through xdotool).
//
//     XvfbDisplay display({800, 600, 24});
//     QString why;
//     QVERIFY2(display.start(&why), qPrintable(why));
//     const auto window = display.waitForWindow("Tarnwick", 10000);
//     display.click(window->geometry.center());
//
// Every wait polls against a deadline. The server stops when the object goes.
class XvfbDisplay
{
public:
    using Screen = XvfbScreen;

    explicit XvfbDisplay(Screen screen = {});
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay &) = delete;
    XvfbDisplay &operator=(const XvfbDisplay &) = delete;

    // The programs this class runs that are not installed, space-separated
    // (empty when all are there).
    static QString missingTools();

    // Starts Xvfb on a display number it picks itself (-displayfd) and connects
    // to it. False, with the reason and the server's own words, when the server
    // does not come up and answer.
    bool start(QString *error = nullptr);
    void stop();

    QString name() const { return m_name; } // ":N"
    Screen screen() const { return m_screen; }
    // The caller's environment with DISPLAY pointing here (and no XAUTHORITY).
    QProcessEnvironment environment() const;

    // Every window below the root, parents before children.
    QList<XWindow> windows() const;
    // The first viewable window titled exactly `title`.
    std::optional<XWindow> findWindow(const QString &title) const;
    // Polls findWindow until it answers or the time is up.
    std::optional<XWindow> waitForWindow(const QString &title, int timeoutMs = 60000) const;
    bool windowShown(const QString &title) const { return findWindow(title).has_value(); }

    // Some client owns the selection (e.g. "_NET_WM_CM_S0": a compositor runs).
    bool selectionOwned(const QString &selection) const;
    // The root window carries the property (e.g. "_NET_SUPPORTING_WM_CHECK":
    // a window manager runs).
    bool rootHasProperty(const QString &name) const;

    // Sets a CARDINAL list on the root window, as a desktop does for
    // _NET_WORKAREA when its top panel appears.
    bool setRootCardinals(const QString &name, const QList<quint32> &values) const;

    // A plain window of another program (this one), filled with colour and
    // mapped at geometry above the others (no window manager moves it:
    // override-redirect); 0 when the server refused it. closeWindow()
    // unmaps and destroys it, and returns once the server has done so.
    quint32 openWindow(const QRect &geometry, const QColor &colour) const;
    void closeWindow(quint32 window) const;

    // The window that has the keyboard focus; pointerRootFocus while the
    // keyboard follows the pointer (a display without a window manager).
    static constexpr quint32 pointerRootFocus = 1;
    quint32 inputFocus() const;

    // The area of the window that takes pointer input, in window coordinates
    // (the whole window unless its owner set an input shape).
    QRegion inputShape(quint32 window) const;

    // The root window's pixels (all of it when `area` is empty). A null image
    // when the server cannot deliver them in a form this reader knows.
    QImage grab(const QRect &area = {}) const;
    // Polls grabs of `area` until a pixel within `tolerance` of `colour` shows
    // (a window is mapped before it is painted); the point is in root coordinates.
    std::optional<QPoint> waitForColour(const QRect &area, const QColor &colour, int tolerance = 0,
                                        int timeoutMs = 60000) const;

    // Pointer and keyboard, as a user would (xdotool). Each returns false when
    // the tool failed. `keys` uses xdotool's names: "ctrl+q", "Escape", "Return".
    bool move(QPoint position) const;
    bool click(QPoint position, int button = 1) const;
    // A click where the pointer rests.
    bool clickHere(int button = 1) const;
    // Presses the left button at from, moves to `to` in steps, lets go there.
    bool drag(QPoint from, QPoint to, int steps = 10) const;
    // The same with relative moves only, as a mouse makes them (a window
    // manager moving the window may hold the pointer meanwhile).
    bool dragBy(QPoint from, QPoint by, int steps = 10) const;
    // Puts the pointer at position in one jump (a warp: no device reports
    // it, as with remote desktops, tablets and scripted pointers).
    bool warp(QPoint position) const;
    bool focus(quint32 window) const;
    // Asks the window manager (or the server, with none) to move and size
    // the window; and to raise and focus it.
    bool place(quint32 window, const QRect &geometry) const;
    bool activate(quint32 window) const;
    bool type(const QString &text) const;
    bool key(const QString &keys) const;
    // Holds keys down (until keyUp), so the server's auto-repeat runs.
    bool keyDown(const QString &keys) const;
    bool keyUp(const QString &keys) const;
    // Clicks count times at position, delayMs between the clicks.
    bool clicks(QPoint position, int count, int delayMs, int button = 1) const;
    // The server's key auto-repeat: first repeat after delayMs, then rate per second.
    bool setKeyRepeat(int delayMs, int rate) const;

private:
    bool readDisplayNumber(QString *error);
    bool connectClient(QString *error);
    void paintRootWhite(const xcb_screen_t *screen);
    bool xdotool(const QStringList &args) const;

    Screen m_screen;
    QProcess m_server;
    QString m_name;
    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
};
