/*
 * Tracks which windows of other programs lie over ours, or lay there a short while ago. m_stack
 * mirrors the children of the first root from bottom to top: load() fills it once and apply()
 * updates it from the notices RootSubstructure delivers. see() compares the covers before and
 * after a notice and puts those that went into m_left with the time. lastCover() answers from
 * both, present covers first. Rectangles are in device pixels, and our windows are matched by
 * their top-level ancestor, which m_tops caches.
 */
#include "desktop/x11windowcovers.h"

#include "desktop/rootsubstructure.h"
#include "desktop/xcbconnection.h"
#include "theme/armingguard.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

namespace {
// X gives the size without the border but the position of the border's outer corner: width 100
// with border 2 covers 104 pixels from x.
QRect outerRect(int x, int y, int width, int height, int border)
{
    return QRect(x, y, width + 2 * border, height + 2 * border);
}
} // namespace

X11WindowCovers::X11WindowCovers(QObject *parent)
    : WindowCovers(parent)
{
    RootSubstructure *root = RootSubstructure::instance();
    if (!root || root->roots().isEmpty())
        return;
    // RootSubstructure may watch several roots; only the first one is mirrored here.
    m_root = root->roots().first();
    // Notices first, then the stack: a change made meanwhile is told again.
    root->listen(this, [this](const xcb_generic_event_t *event) { see(event); });
    load();
}

void X11WindowCovers::load()
{
    xcb_connection_t *c = Xcb::connection();
    Xcb::Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, m_root), nullptr));
    if (!tree)
        return;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // All requests go out before the first reply is awaited, so the wait is about one round trip
    // and not two for each window.
    QList<xcb_get_window_attributes_cookie_t> attributes;
    QList<xcb_get_geometry_cookie_t> geometries;
    for (int i = 0; i < count; ++i) {
        attributes.append(xcb_get_window_attributes(c, children[i]));
        geometries.append(xcb_get_geometry(c, children[i]));
    }
    for (int i = 0; i < count; ++i) {
        Xcb::Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(c, attributes[i], nullptr));
        Xcb::Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, geometries[i], nullptr));
        // Both replies were fetched before this test, so skipping a window leaves none of its
        // replies uncollected.
        if (!a || !g)
            continue; // gone meanwhile
        TopWindow window;
        window.id = children[i];
        window.rect = outerRect(g->x, g->y, g->width, g->height, g->border_width);
        window.viewable = a->map_state == XCB_MAP_STATE_VIEWABLE;
        // An input-only window has no pixels and cannot hide anything, so it does not count as a
        // cover.
        window.drawn = a->_class != XCB_WINDOW_CLASS_INPUT_ONLY;
        m_stack.append(window);
    }
}

qsizetype X11WindowCovers::indexOf(quint32 id) const
{
    // Searched from the top; -1 when the id is not in the stack.
    for (qsizetype i = m_stack.size() - 1; i >= 0; --i) {
        if (m_stack[i].id == id)
            return i;
    }
    return -1;
}

// Adds a window at the end of m_stack, which is the top, where X puts new and reparented windows.
// If its attributes can no longer be read, it is added with drawn at its default.
void X11WindowCovers::addOnTop(quint32 id, const QRect &rect, bool viewable)
{
    if (indexOf(id) >= 0)
        return; // known from the stack read after the notice was asked for
    xcb_connection_t *c = Xcb::connection();
    TopWindow window;
    window.id = id;
    window.rect = rect;
    window.viewable = viewable;
    Xcb::Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
    if (a)
        window.drawn = a->_class != XCB_WINDOW_CLASS_INPUT_ONLY;
    m_stack.append(window);
}

void X11WindowCovers::restack(quint32 id, quint32 above)
{
    const qsizetype at = indexOf(id);
    if (at < 0)
        return;
    const TopWindow window = m_stack.takeAt(at);
    // Looked up after takeAt, since removing the window shifts the indexes. With A, B, C and A now
    // just above C: B, C remain, C is at 1 and A goes in at 2. No sibling (0) gives -1, so the
    // window goes in at 0, the bottom.
    const qsizetype below = above ? indexOf(above) : -1;
    m_stack.insert(below + 1, window);
}

// Brings m_stack and m_tops up to date with one notice. True means that something may have
// changed, and makes see() compare the covers and emit changed(); a window not in the stack mostly
// gives false.
bool X11WindowCovers::apply(const xcb_generic_event_t *event)
{
    switch (event->response_type & 0x7f) {
    case XCB_CREATE_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_create_notify_event_t *>(event);
        // Children of the other roots are not mirrored.
        if (e->parent != m_root)
            return false;
        // A new window is not mapped yet; its map notice makes it viewable.
        addOnTop(e->window, outerRect(e->x, e->y, e->width, e->height, e->border_width), false);
        return true;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_destroy_notify_event_t *>(event);
        // X ids can be used again, so a lookup kept under this one could later name the wrong top.
        m_tops.remove(e->window);
        const qsizetype at = indexOf(e->window);
        if (at < 0)
            return false;
        m_stack.removeAt(at);
        return true;
    }
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY: {
        // Map and unmap notices both begin with the event and window fields, so one type serves to
        // read the id.
        const auto *e = reinterpret_cast<const xcb_map_notify_event_t *>(event);
        const qsizetype at = indexOf(e->window);
        if (at < 0)
            return false;
        m_stack[at].viewable = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
        return true;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
        const qsizetype at = indexOf(e->window);
        if (at < 0)
            return false;
        m_stack[at].rect = outerRect(e->x, e->y, e->width, e->height, e->border_width);
        restack(e->window, e->above_sibling);
        return true;
    }
    case XCB_GRAVITY_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_gravity_notify_event_t *>(event);
        const qsizetype at = indexOf(e->window);
        if (at < 0)
            return false;
        // This notice carries only a position; the size stays as it was.
        m_stack[at].rect.moveTopLeft(QPoint(e->x, e->y));
        return true;
    }
    case XCB_CIRCULATE_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_circulate_notify_event_t *>(event);
        const qsizetype at = indexOf(e->window);
        if (at < 0)
            return false;
        const TopWindow window = m_stack.takeAt(at);
        if (e->place == XCB_PLACE_ON_TOP)
            m_stack.append(window);
        else
            m_stack.prepend(window);
        return true;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_reparent_notify_event_t *>(event);
        m_tops.clear(); // a frame came or went: our windows' tops are looked up again
        if (e->parent == m_root) {
            xcb_connection_t *c = Xcb::connection();
            // The notice has the new position but no size, border or map state, so these are asked
            // for. A window gone by now is not added.
            Xcb::Reply<xcb_get_geometry_reply_t> g(
                xcb_get_geometry_reply(c, xcb_get_geometry(c, e->window), nullptr));
            Xcb::Reply<xcb_get_window_attributes_reply_t> a(
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, e->window), nullptr));
            if (g && a)
                addOnTop(e->window, outerRect(e->x, e->y, g->width, g->height, g->border_width),
                         a->map_state == XCB_MAP_STATE_VIEWABLE);
        } else if (const qsizetype at = indexOf(e->window); at >= 0) {
            // It moved under another parent, such as a window manager's frame, and is no longer a
            // child of the root.
            m_stack.removeAt(at);
        }
        return true;
    }
    default:
        return false;
    }
}

// The set of our tops is taken once and used for both snapshots, so that a difference comes from
// the notice and not from a changed set.
void X11WindowCovers::see(const xcb_generic_event_t *event)
{
    const QSet<quint32> ours = ourTops();
    const auto before = coversOfOurs(ours);
    if (!apply(event))
        return;
    // A window that no longer lies where it lay over ours left that area.
    const auto after = coversOfOurs(ours);
    const qint64 now = ArmingGuard::now();
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        // If our own window was unmapped or destroyed, its key is missing and the list is empty,
        // so everything that lay over it counts as having left.
        const QList<std::pair<quint32, QRect>> still = after.value(it.key());
        for (const auto &cover : it.value()) {
            // Id and rectangle must both match: a cover moved from x 100 to 110 leaves an entry
            // with its old rectangle, even if it still overlaps ours.
            if (!still.contains(cover))
                m_left.append({cover.second, it.key(), now});
        }
    }
    // Old entries are dropped only when a later notice is applied, so m_left may hold some past
    // kMemoryMs until then.
    m_left.removeIf([now](const Left &left) { return now - left.at > kMemoryMs; });
    emit changed();
}

quint32 X11WindowCovers::topOf(quint32 window)
{
    if (const auto found = m_tops.constFind(window); found != m_tops.cend())
        return *found;
    xcb_connection_t *c = Xcb::connection();
    quint32 top = window;
    // Climbs until the parent is the root; the limit bounds the number of round trips.
    for (int depth = 0; depth < 16; ++depth) {
        Xcb::Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr));
        // The failure is not cached, so the next call asks again. 0 matches no window, and
        // ourTops() takes it out.
        if (!tree)
            return 0;
        if (tree->parent == m_root || tree->parent == XCB_WINDOW_NONE)
            break;
        top = tree->parent;
    }
    m_tops.insert(window, top);
    return top;
}

QSet<quint32> X11WindowCovers::ourTops()
{
    QSet<quint32> tops;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        // The handle is tested first, as winId() would create the native window.
        if (window->handle() && window->isVisible())
            tops.insert(topOf(quint32(window->winId())));
    }
    tops.remove(0);
    return tops;
}

QHash<quint32, QList<std::pair<quint32, QRect>>> X11WindowCovers::coversOfOurs(const QSet<quint32> &ours) const
{
    QHash<quint32, QList<std::pair<quint32, QRect>>> covers;
    for (qsizetype i = 0; i < m_stack.size(); ++i) {
        const TopWindow &window = m_stack[i];
        if (!window.viewable || !ours.contains(window.id))
            continue;
        // The entry is made even if nothing lies over the window. The reference stays valid
        // because the inner loop adds nothing to the hash.
        QList<std::pair<quint32, QRect>> &over = covers[window.id];
        // Whatever comes later in m_stack lies higher, so only those windows can cover this one.
        for (qsizetype j = i + 1; j < m_stack.size(); ++j) {
            const TopWindow &other = m_stack[j];
            if (other.viewable && other.drawn && !ours.contains(other.id) && other.rect.intersects(window.rect))
                over.append({other.id, other.rect});
        }
    }
    return covers;
}

std::optional<WindowCovers::Cover> X11WindowCovers::lastCover(QWindow *window, const QRect &area)
{
    if (!m_root || !window->handle())
        return std::nullopt;
    const quint32 top = topOf(quint32(window->winId()));
    const qsizetype at = indexOf(top);
    if (at < 0)
        return std::nullopt;
    const qreal ratio = window->devicePixelRatio();
    const QPoint origin = window->mapToGlobal(area.topLeft());
    // From logical to device pixels, widened to whole ones: at ratio 1.5, a left edge of 101 and a
    // width of 33 span 151.5 to 201 and become 151 with width 50.
    const QRect native = QRectF(QPointF(origin) * ratio, QSizeF(area.size()) * ratio).toAlignedRect();
    const QSet<quint32> ours = ourTops();
    for (qsizetype i = at + 1; i < m_stack.size(); ++i) {
        const TopWindow &other = m_stack[i];
        if (other.viewable && other.drawn && !ours.contains(other.id) && other.rect.intersects(native))
            return Cover{true, 0};
    }
    // Entries are appended as time passes, so reading backwards finds the latest departure first.
    for (auto it = m_left.crbegin(); it != m_left.crend(); ++it) {
        if (it->over == top && it->rect.intersects(native))
            return Cover{false, it->at};
    }
    return std::nullopt;
}
