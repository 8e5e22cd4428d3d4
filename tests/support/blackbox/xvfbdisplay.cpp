/*
 * Starts a private Xvfb server and works on it from two sides: an xcb connection of its own reads
 * windows, pixels and properties, and short-lived xdotool processes send the input. start() reads
 * the display number from the server, connects to it and paints the root; a failure at any step
 * goes through stop(), which the destructor uses too. Queries made without a connection return an
 * empty result instead of failing. The waiting methods poll by taking a new window list or
 * screenshot each time, so nothing is cached between calls. Input methods return whether the tool
 * succeeded, and the pointer gestures are built on move().
 */
#include "support/blackbox/xvfbdisplay.h"
#include "support/blackbox/diewiththetest.h"

#include <algorithm>

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int startTimeoutMs = 60000;
constexpr int toolTimeoutMs = 10000;
constexpr int pollIntervalMs = 50;

// xcb hands out replies allocated with malloc, which the caller must release with free(), not
// delete.
template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Takes ownership of a raw reply. Null is allowed and means that the request failed or the
// connection broke, so callers test the result before they read it.
template<typename T>
Reply<T> reply(T *raw)
{
    return Reply<T>(raw, &std::free);
}

// The 0 asks the server to create the atom when it does not exist yet, so XCB_ATOM_NONE comes back
// only when the request itself fails.
xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    auto r = reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Reads at most 1024 units of four bytes, so text beyond 4096 bytes is cut. When the property has
// another type than the one asked for, the server sends no value and the result is empty.
QString textProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    auto r = reply(xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1024), nullptr));
    if (!r || r->format != 8 || r->type == XCB_ATOM_NONE)
        return {};
    const auto *bytes = static_cast<const char *>(xcb_get_property_value(r.get()));
    const int length = xcb_get_property_value_length(r.get());
    return type == XCB_ATOM_STRING ? QString::fromLatin1(bytes, length) : QString::fromUtf8(bytes, length);
}

// Visuals are grouped by depth, so both levels are searched. The result points into the
// connection's setup data: it is not to be freed and ends with the connection.
const xcb_visualtype_t *findVisual(const xcb_screen_t *screen, xcb_visualid_t id)
{
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == id)
                return visuals.data;
        }
    }
    return nullptr;
}

// Depth and storage size differ: pixels of depth 24 are commonly stored in 32 bits. 0 means the
// server lists no format for this depth.
int bitsPerPixel(const xcb_setup_t *setup, int depth)
{
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        if (formats.data->depth == depth)
            return formats.data->bits_per_pixel;
    }
    return 0;
}

// The shift that brings a channel down to bit 0: mask 0x00ff0000 gives 16. The zero case is
// handled apart because __builtin_ctz is undefined for it.
int lowestBit(quint32 mask)
{
    return mask ? __builtin_ctz(mask) : 0;
}

// With eight bits in each mask a channel converts to and from 0..255 by a shift alone. A 5-6-5
// visual is refused, as it would need scaling.
bool eightBitsEach(const xcb_visualtype_t *visual)
{
    return __builtin_popcount(visual->red_mask) == 8 && __builtin_popcount(visual->green_mask) == 8
        && __builtin_popcount(visual->blue_mask) == 8;
}

} // namespace

XvfbDisplay::XvfbDisplay(Screen screen)
    : m_screen(screen)
{
}

XvfbDisplay::~XvfbDisplay()
{
    stop();
}

QString XvfbDisplay::missingTools()
{
    QStringList missing;
    for (const char *tool : {"Xvfb", "xdotool"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing << tool;
    }
    return missing.join(' ');
}

bool XvfbDisplay::start(QString *error)
{
    QString why;
    const QString size = QStringLiteral("%1x%2x%3").arg(m_screen.width).arg(m_screen.height).arg(m_screen.depth);
    // The two channels have separate uses: standard output carries the display number, standard
    // error the text quoted when the start fails.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    // This has to come before start(), since the modifier runs in the child process on its way to
    // the program.
    dieWithTheTest(m_server);
    // "-displayfd 1" makes the server write its number to standard output. "-noreset" keeps its
    // state when the last client leaves, and "-wr" gives the white root.
    m_server.start("Xvfb", {"-displayfd", "1", "-screen", "0", size, "-wr", "-nolisten", "tcp", "-noreset"});
    if (!m_server.waitForStarted(startTimeoutMs))
        why = "Xvfb could not be started: " + m_server.errorString();
    else if (readDisplayNumber(&why) && connectClient(&why))
        return true;

    // The server is ended before its standard error is read, so its last words are included in the
    // message.
    stop();
    const QString said = QString::fromLocal8Bit(m_server.readAllStandardError()).trimmed();
    if (error)
        *error = said.isEmpty() ? why : why + "\nXvfb said: " + said;
    return false;
}

// Xvfb picks a free display itself and writes its number once it takes
// connections. Guessing a number could collide with another user's server:
// the abstract socket namespace is shared even where /tmp is not.
bool XvfbDisplay::readDisplayNumber(QString *error)
{
    QByteArray number;
    const QDeadlineTimer deadline(startTimeoutMs);
    // The number may arrive in pieces, so only the newline ends it: "1" followed by "2\n" is
    // display 12, not display 1.
    while (!number.contains('\n') && !deadline.hasExpired() && m_server.state() == QProcess::Running) {
        // Waits in slices of at most 500 ms, so the loop looks again at the deadline and at
        // whether the server still runs.
        m_server.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 500)));
        number += m_server.readAllStandardOutput();
    }
    bool ok = false;
    const int n = number.trimmed().toInt(&ok);
    if (!ok) {
        *error = m_server.state() == QProcess::Running ? "Xvfb did not name its display in time"
                                                       : "Xvfb exited before it took connections";
        return false;
    }
    m_name = QStringLiteral(":%1").arg(n);
    return true;
}

bool XvfbDisplay::connectClient(QString *error)
{
    int screenNumber = 0;
    m_connection = xcb_connect(m_name.toLocal8Bit().constData(), &screenNumber);
    // xcb_connect() returns an object even when it fails, so the error must be asked for. That
    // object needs xcb_disconnect() as well, which stop() does after a failed start.
    if (xcb_connection_has_error(m_connection)) {
        *error = "Xvfb does not answer on " + m_name;
        return false;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // xcb reports which screen the display name selects; the roots are walked to that one.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    m_root = screens.data->root;
    paintRootWhite(screens.data);
    return true;
}

// A compositor draws the root from the pixmap named by _XROOTPMAP_ID, not
// from the root's background (grey when there is none): a white one keeps the
// root white under a compositor too. It lives as long as this connection.
void XvfbDisplay::paintRootWhite(const xcb_screen_t *screen)
{
    constexpr quint16 side = 8;
    const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
    // A small tile is enough, because the root pixmap is repeated over the whole screen.
    xcb_create_pixmap(m_connection, screen->root_depth, pixmap, m_root, side, side);
    const xcb_gcontext_t gc = xcb_generate_id(m_connection);
    const uint32_t white = screen->white_pixel;
    xcb_create_gc(m_connection, gc, pixmap, XCB_GC_FOREGROUND, &white);
    const xcb_rectangle_t all{0, 0, side, side};
    // A new pixmap has undefined contents until something is drawn into it.
    xcb_poly_fill_rectangle(m_connection, pixmap, gc, 1, &all);
    xcb_free_gc(m_connection, gc);
    // The pixmap is published under both customary names, since programs differ in which one they
    // read.
    for (const char *name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"})
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, internAtom(m_connection, name),
                            XCB_ATOM_PIXMAP, 32, 1, &pixmap);
    // No reply is awaited after the last property change, so without the flush it could stay in
    // the client's buffer.
    xcb_flush(m_connection);
}

// Opens a plain window of one colour and returns its id, or 0 when there is no connection, the
// visual does not fit or the server refuses. The caller ends it with closeWindow().
quint32 XvfbDisplay::openWindow(const QRect &geometry, const QColor &colour) const
{
    if (!m_connection)
        return 0;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    const xcb_visualtype_t *visual = findVisual(screen, screen->root_visual);
    if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR || !eightBitsEach(visual))
        return 0;
    // Each channel is shifted to its place in the visual: with the masks ff0000, 00ff00 and
    // 0000ff, the colour #1f6feb becomes the pixel 0x1f6feb.
    const uint32_t pixel = (uint32_t(colour.red()) << lowestBit(visual->red_mask))
        | (uint32_t(colour.green()) << lowestBit(visual->green_mask))
        | (uint32_t(colour.blue()) << lowestBit(visual->blue_mask));
    const xcb_window_t window = xcb_generate_id(m_connection);
    // The values must stand in the order of the mask's bits, background pixel before
    // override-redirect. The 1 for override-redirect keeps a window manager from framing or moving
    // the window.
    const uint32_t values[] = {pixel, 1};
    // The checked request waits for the server's verdict, so a refused geometry, such as a width
    // of 0, is seen here and not later in the event queue.
    xcb_generic_error_t *error = xcb_request_check(
        m_connection,
        xcb_create_window_checked(m_connection, XCB_COPY_FROM_PARENT, window, m_root, int16_t(geometry.x()),
                                  int16_t(geometry.y()), uint16_t(geometry.width()), uint16_t(geometry.height()), 0,
                                  XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                                  XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values));
    if (error) {
        std::free(error);
        return 0;
    }
    xcb_map_window(m_connection, window);
    // The reply itself is not used: once it arrives, the server has also handled the map request
    // before it.
    auto sync = reply(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    return window;
}

void XvfbDisplay::closeWindow(quint32 window) const
{
    if (!m_connection)
        return;
    xcb_unmap_window(m_connection, window);
    xcb_destroy_window(m_connection, window);
    // A round trip: the server has done both before this returns.
    auto sync = reply(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

bool XvfbDisplay::selectionOwned(const QString &selection) const
{
    if (!m_connection)
        return false;
    const xcb_atom_t atom = internAtom(m_connection, selection.toLatin1().constData());
    auto r = reply(xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, atom), nullptr));
    // The owner is a window of the client that holds the selection. The server clears it when that
    // client disconnects, so this also tells when a compositor is gone.
    return r && r->owner != XCB_WINDOW_NONE;
}

bool XvfbDisplay::rootHasProperty(const QString &name) const
{
    if (!m_connection)
        return false;
    const xcb_atom_t atom = internAtom(m_connection, name.toLatin1().constData());
    // Any type is accepted and at most one unit is read, because only the existence matters: a
    // missing property is reported with type none.
    auto r = reply(xcb_get_property_reply(m_connection,
                                          xcb_get_property(m_connection, 0, m_root, atom, XCB_ATOM_ANY, 0, 1), nullptr));
    return r && r->type != XCB_ATOM_NONE;
}

// Replaces the whole property with 32-bit values, and waits for the server's verdict. An empty
// list still leaves the property in place, with length 0.
bool XvfbDisplay::setRootCardinals(const QString &name, const QList<quint32> &values) const
{
    if (!m_connection)
        return false;
    const xcb_atom_t atom = internAtom(m_connection, name.toLatin1().constData());
    xcb_generic_error_t *error = xcb_request_check(
        m_connection, xcb_change_property_checked(m_connection, XCB_PROP_MODE_REPLACE, m_root, atom, XCB_ATOM_CARDINAL,
                                                  32, quint32(values.size()), values.constData()));
    const bool set = !error;
    // free() accepts null, so the success case needs no branch.
    std::free(error);
    return set;
}

quint32 XvfbDisplay::inputFocus() const
{
    if (!m_connection)
        return 0;
    auto r = reply(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    // The X protocol also uses two values that are no windows: 0 for no focus and 1 for focus that
    // follows the pointer's root.
    return r ? r->focus : 0;
}

// Can be called repeatedly, and after a start that failed halfway: each part is ended only when it
// is there.
void XvfbDisplay::stop()
{
    if (m_connection) {
        xcb_disconnect(m_connection);
        // The null pointer is what makes later queries return empty results instead of using a
        // closed connection.
        m_connection = nullptr;
    }
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        // The server gets five seconds to leave by itself. The wait after kill() makes sure the
        // process has ended before the QProcess goes.
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }
}

// Starts from the test process's current variables, so whatever the test has set there reaches the
// programs too.
QProcessEnvironment XvfbDisplay::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", m_name);
    // The inherited authority file belongs to the session the test was started from, not to this
    // server.
    env.remove("XAUTHORITY");
    return env;
}

// Lists every window below the root, including hidden and untitled ones. The server can change
// between the requests, so each reply may be missing.
QList<XWindow> XvfbDisplay::windows() const
{
    QList<XWindow> found;
    if (!m_connection)
        return found;
    xcb_connection_t *c = m_connection;
    const xcb_atom_t netName = internAtom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = internAtom(c, "UTF8_STRING");

    // Breadth-first from the root; a window is viewable only below viewable parents.
    QList<QPair<xcb_window_t, bool>> parents{{m_root, true}};
    // Children are appended at the end and parents taken from the front, so windows near the root
    // come first. A window manager's frames thus precede the application windows inside them.
    while (!parents.isEmpty()) {
        const auto [parent, parentViewable] = parents.takeFirst();
        auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr));
        if (!tree)
            continue;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            const xcb_window_t id = children[i];
            auto attributes = reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
            auto geometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
            // A window's own geometry is relative to its parent, so its corner (0, 0) is
            // translated to the root to get screen coordinates.
            auto origin = reply(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, m_root, 0, 0), nullptr));
            if (!attributes || !geometry || !origin)
                continue; // gone meanwhile
            XWindow window;
            window.id = id;
            window.viewable = parentViewable && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            window.geometry = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
            // The UTF-8 name is preferred; the older Latin-1 property is read when that is absent
            // or empty.
            window.title = textProperty(c, id, netName, utf8);
            if (window.title.isEmpty())
                window.title = textProperty(c, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
            found << window;
            parents.append({id, window.viewable});
        }
    }
    // A window that vanished meanwhile leaves its errors in the event queue.
    while (xcb_generic_event_t *event = xcb_poll_for_event(c))
        std::free(event);
    return found;
}

// Hidden windows do not count and the title must match exactly. Of several matches the one nearest
// the root wins, as windows() lists by level.
std::optional<XWindow> XvfbDisplay::findWindow(const QString &title) const
{
    for (const XWindow &window : windows()) {
        if (window.viewable && window.title == title)
            return window;
    }
    return std::nullopt;
}

std::optional<XWindow> XvfbDisplay::waitForWindow(const QString &title, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // The search precedes the deadline check, so a timeout of 0 still looks once.
        if (auto window = findWindow(title))
            return window;
        if (deadline.hasExpired())
            return std::nullopt;
        QThread::msleep(pollIntervalMs);
    }
}

// The result is in the window's own coordinates. An empty region can mean a window that takes no
// input as well as a failed request, and the caller cannot tell them apart.
QRegion XvfbDisplay::inputShape(quint32 window) const
{
    QRegion shape;
    if (!m_connection)
        return shape;
    auto r = reply(xcb_shape_get_rectangles_reply(
        m_connection, xcb_shape_get_rectangles(m_connection, window, XCB_SHAPE_SK_INPUT), nullptr));
    if (!r)
        return shape;
    const xcb_rectangle_t *rects = xcb_shape_get_rectangles_rectangles(r.get());
    // The server describes the shape as a list of rectangles, which are united into one region.
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(r.get()); ++i)
        shape += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    return shape;
}

// Reads the root window in-process (no external tool, no image format to
// decode): true-colour pixels of 32 bits, in either byte order.
QImage XvfbDisplay::grab(const QRect &area) const
{
    if (!m_connection)
        return {};
    xcb_connection_t *c = m_connection;
    const QRect full(0, 0, m_screen.width, m_screen.height);
    // An empty area means the whole screen. Other areas are cut to the screen, because the server
    // refuses to read pixels outside the root.
    const QRect rect = area.isEmpty() ? full : area.intersected(full);
    if (rect.isEmpty())
        return {};
    auto image = reply(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()),
                      uint16_t(rect.height()), ~0u),
        nullptr));
    if (!image)
        return {};

    const xcb_setup_t *setup = xcb_get_setup(c);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(setup).data;
    const xcb_visualtype_t *visual = findVisual(screen, image->visual);
    // The conversion below relies on all of this: direct colour masks, eight bits a channel and
    // four bytes a pixel. Anything else gives a null image.
    if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR || !eightBitsEach(visual)
        || bitsPerPixel(setup, image->depth) != 32)
        return {};
    const qsizetype stride = qsizetype(rect.width()) * 4;
    // Guards the loops below against reading past the end of a reply shorter than the size asked
    // for.
    if (xcb_get_image_data_length(image.get()) < stride * rect.height())
        return {};

    const bool bigEndian = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    const int redShift = lowestBit(visual->red_mask), greenShift = lowestBit(visual->green_mask),
              blueShift = lowestBit(visual->blue_mask);
    const uchar *data = xcb_get_image_data(image.get());
    QImage out(rect.size(), QImage::Format_RGB32);
    for (int y = 0; y < rect.height(); ++y) {
        const uchar *in = data + y * stride;
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < rect.width(); ++x, in += 4) {
            // The pixel is put together by the server's byte order, not the machine's: the bytes
            // eb 6f 1f 00, least significant first, give 0x001f6feb.
            const quint32 pixel = bigEndian ? quint32(in[0]) << 24 | in[1] << 16 | in[2] << 8 | in[3]
                                            : quint32(in[3]) << 24 | in[2] << 16 | in[1] << 8 | in[0];
            line[x] = qRgb(int((pixel & visual->red_mask) >> redShift), int((pixel & visual->green_mask) >> greenShift),
                           int((pixel & visual->blue_mask) >> blueShift));
        }
    }
    return out;
}

// Returns the first match, row by row from the top and left to right in each row, in the image's
// coordinates. A region outside the image has no rows and finds nothing.
std::optional<QPoint> findColour(const QImage &image, const QRect &region, const QColor &colour, int tolerance)
{
    const QRect area = region.intersected(image.rect());
    const QRgb wanted = colour.rgb();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The tolerance holds for each channel separately and includes its limit: a wanted red
            // of 31 with tolerance 8 accepts 23 to 39.
            if (qAbs(qRed(p) - qRed(wanted)) <= tolerance && qAbs(qGreen(p) - qGreen(wanted)) <= tolerance
                && qAbs(qBlue(p) - qBlue(wanted)) <= tolerance)
                return QPoint(x, y);
        }
    }
    return std::nullopt;
}

// Finds filled shapes, such as buttons, by horizontal runs of exactly one colour, and returns one
// point for each, from top to bottom. The colour has no tolerance here, unlike findColour().
QList<QPoint> findSolidRuns(const QImage &image, const QRect &region, const QColor &colour, int minRun)
{
    constexpr int maxShapeHeight = 44;
    // A fixed 32-bit format lets the rows be read directly as QRgb values.
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    const QRect box = region.intersected(pixels.rect());
    // The alpha byte is forced on both sides of the comparison, so only the colour channels
    // decide.
    const QRgb wanted = colour.rgb() | 0xff000000u;
    QList<QPoint> found;
    QList<QRect> shapes; // the extent of each shape found so far
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        int run = 0;
        // Goes one column past the right edge, where the colour test is skipped, so a run that
        // touches the edge is closed as well.
        for (int x = box.left(); x <= box.right() + 1; ++x) {
            if (x <= box.right() && (line[x] | 0xff000000u) == wanted) {
                ++run;
                continue;
            }
            if (run >= minRun) {
                // x is the first column after the run: a run of 40 that ends before x = 50 spans
                // columns 10 to 49.
                const QRect span(x - run, y, run, 1);
                // Text inside a button breaks its runs, so a run belongs to a
                // shape it overlaps horizontally whose top is less than a
                // button's height above.
                auto shape = std::find_if(shapes.begin(), shapes.end(), [&](const QRect &known) {
                    // The limit counts from the shape's top: with a top at 100, runs down to row
                    // 143 join it, and one in row 144 starts a new shape.
                    return y - known.top() < maxShapeHeight && known.left() <= span.right()
                        && span.left() <= known.right();
                });
                if (shape != shapes.end()) {
                    *shape = shape->united(span);
                } else {
                    shapes.append(span);
                    // The point is fixed by the shape's first long run: its middle, four pixels
                    // further down. Later runs widen the known extent but do not move the point.
                    found.append(QPoint(span.center().x(), y + 4));
                }
            }
            run = 0;
        }
    }
    return found;
}

std::optional<QPoint> XvfbDisplay::waitForColour(const QRect &area, const QColor &colour, int tolerance,
                                                 int timeoutMs) const
{
    const QRect full(0, 0, m_screen.width, m_screen.height);
    const QRect visible = area.isEmpty() ? full : area.intersected(full);
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // The screenshot starts at (0, 0) whatever the area, so the match is moved back to screen
        // coordinates: (5, 3) in an area at (100, 50) is (105, 53).
        if (const auto point = findColour(grab(visible), QRect(QPoint(0, 0), visible.size()), colour, tolerance))
            return *point + visible.topLeft();
        if (deadline.hasExpired())
            return std::nullopt;
        QThread::msleep(pollIntervalMs);
    }
}

// Runs one xdotool process on this display and waits for it. A tool that is missing, crashes,
// returns an error or takes longer than ten seconds gives false.
bool XvfbDisplay::xdotool(const QStringList &args) const
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start("xdotool", args);
    return tool.waitForFinished(toolTimeoutMs) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool XvfbDisplay::move(QPoint position) const
{
    // A jump straight to the point is a warp, which no device reports; the
    // last pixel is moved through the XTEST device, so the app sees the
    // movement a real mouse makes.
    const int step = position.x() > 0 ? 1 : -1;
    // The pointer approaches from the left: for (100, 40) it goes to (99, 40), then one step
    // right. At x = 0 there is no pixel to the left, so it comes from x = 1.
    const QPoint before(position.x() - step, position.y());
    QStringList args;
    // xdotool's --sync waits until the pointer leaves where it was, so a jump
    // to where it already is would wait for ever.
    bool there = false;
    if (m_connection) {
        // The position is asked from the server, since programs or earlier gestures may have moved
        // the pointer.
        auto pointer = reply(xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr));
        there = pointer && pointer->same_screen && QPoint(pointer->root_x, pointer->root_y) == before;
    }
    if (!there)
        args << "mousemove" << "--sync" << QString::number(before.x()) << QString::number(before.y());
    // The "--" ends the options, so a step of -1 is read as a number.
    args << "mousemove_relative" << "--sync" << "--" << QString::number(step) << "0";
    return xdotool(args);
}

bool XvfbDisplay::click(QPoint position, int button) const
{
    return move(position) && xdotool({"click", QString::number(button)});
}

// Leaves out move(), so the application sees no pointer movement before the button.
bool XvfbDisplay::clickHere(int button) const
{
    return xdotool({"click", QString::number(button)});
}

bool XvfbDisplay::clicks(QPoint position, int count, int delayMs, int button) const
{
    // One xdotool process sends all the clicks, so the delay between them is the one given,
    // without the start time of a new process each time.
    return move(position)
        && xdotool({"click", "--repeat", QString::number(count), "--delay", QString::number(delayMs),
                    QString::number(button)});
}

// The keys stay down after this returns, until keyUp() is called with the same keys.
bool XvfbDisplay::keyDown(const QString &keys) const
{
    return xdotool({"keydown", keys});
}

bool XvfbDisplay::keyUp(const QString &keys) const
{
    return xdotool({"keyup", keys});
}

// Sets the delay before a held key repeats, in milliseconds, and the repeats per second. It acts
// on this display's server alone and returns false when xset cannot be run.
bool XvfbDisplay::setKeyRepeat(int delayMs, int rate) const
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start("xset", {"r", "rate", QString::number(delayMs), QString::number(rate)});
    return tool.waitForFinished(toolTimeoutMs) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool XvfbDisplay::drag(QPoint from, QPoint to, int steps) const
{
    if (!move(from) || !xdotool({"mousedown", "1"}))
        return false;
    // At least one step, which also keeps the division below from dividing by 0.
    steps = qMax(1, steps);
    bool moved = true;
    // Way points are computed from the start, not from the last one, so rounding does not add up:
    // 100 pixels in 4 steps stop at 25, 50, 75 and 100.
    for (int i = 1; i <= steps && moved; ++i)
        moved = move(from + (to - from) * i / steps);
    // The release stands first in the expression, so the button does not stay pressed when a
    // movement failed.
    return xdotool({"mouseup", "1"}) && moved;
}

// Moves by relative steps after the press, where drag() aims at screen positions and may jump to
// them.
bool XvfbDisplay::dragBy(QPoint from, QPoint by, int steps) const
{
    if (!move(from) || !xdotool({"mousedown", "1"}))
        return false;
    steps = qMax(1, steps);
    bool moved = true;
    QPoint done;
    for (int i = 1; i <= steps && moved; ++i) {
        // Each step is the difference between rounded totals, so the sum is exact: 10 pixels in 3
        // steps reach 3, 7 and 10, as moves of 3, 4 and 3.
        const QPoint next = by * i / steps;
        moved = xdotool({"mousemove_relative", "--sync", "--", QString::number(next.x() - done.x()),
                         QString::number(next.y() - done.y())});
        done = next;
    }
    return xdotool({"mouseup", "1"}) && moved;
}

// A bare jump without the last device step of move(), and without waiting for the pointer to
// arrive.
bool XvfbDisplay::warp(QPoint position) const
{
    return xdotool({"mousemove", QString::number(position.x()), QString::number(position.y())});
}

bool XvfbDisplay::place(quint32 window, const QRect &geometry) const
{
    const QString id = QString::number(window);
    // xdotool runs both commands in turn in one process, the move before the resize.
    return xdotool({"windowmove", "--sync", id, QString::number(geometry.x()), QString::number(geometry.y()),
                    "windowsize", "--sync", id, QString::number(geometry.width()), QString::number(geometry.height())});
}

// Asks the window manager to bring the window forward, so one must be running; focus() sets the X
// input focus directly and needs none.
bool XvfbDisplay::activate(quint32 window) const
{
    return xdotool({"windowactivate", "--sync", QString::number(window)});
}

bool XvfbDisplay::focus(quint32 window) const
{
    return xdotool({"windowfocus", "--sync", QString::number(window)});
}

bool XvfbDisplay::type(const QString &text) const
{
    // The "--" lets the text begin with a dash. The whole text has to be typed within the tool's
    // ten seconds.
    return xdotool({"type", "--delay", "1", "--", text});
}

// Presses and releases in one call; a combination is written with plus signs, such as "ctrl+a".
bool XvfbDisplay::key(const QString &keys) const
{
    return xdotool({"key", "--", keys});
}
