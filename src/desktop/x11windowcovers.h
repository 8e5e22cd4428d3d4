#pragma once

#include "theme/windowcovers.h"

#include <QHash>
#include <QList>
#include <QRect>
#include <QSet>

#include <xcb/xcb.h>

// Follows the windows at the top of the X display (their places, whether
// they are mapped, their stacking order), as a compositor does, to tell
// which other program's window lies over a part of one of ours, or left it
// lately. It needs no exposure (a compositor sends none) and no round trip
// at a press. Inactive when not running on X.
class X11WindowCovers : public WindowCovers
{
    Q_OBJECT
public:
    // How long a window that left one of ours is remembered.
    static constexpr qint64 kMemoryMs = 5000;

    explicit X11WindowCovers(QObject *parent = nullptr);

    bool isActive() const { return m_root != 0; }
    std::optional<Cover> lastCover(QWindow *window, const QRect &area) override;

private:
    // A child of the root, in stacking order.
    struct TopWindow
    {
        quint32 id = 0;
        QRect rect; // border included, in the root's pixels
        bool viewable = false;
        bool drawn = true; // not an input-only window
    };
    // An area another window left over one of ours.
    struct Left
    {
        QRect rect;
        quint32 over = 0; // our top window it lay over
        qint64 at = 0;
    };

    void load();
    void see(const xcb_generic_event_t *event);
    // Applies a notice to the stack; false when it changed nothing.
    bool apply(const xcb_generic_event_t *event);
    qsizetype indexOf(quint32 id) const;
    void addOnTop(quint32 id, const QRect &rect, bool viewable);
    void restack(quint32 id, quint32 above);
    // The child of the root holding window (itself, or its frame).
    quint32 topOf(quint32 window);
    // The top windows of our own windows that are shown.
    QSet<quint32> ourTops();
    // What other windows lie over each of ours (id and place of each).
    QHash<quint32, QList<std::pair<quint32, QRect>>> coversOfOurs(const QSet<quint32> &ours) const;

    quint32 m_root = 0;
    QList<TopWindow> m_stack; // bottom first
    QList<Left> m_left;       // oldest first
    QHash<quint32, quint32> m_tops; // our window → the child of the root holding it
};
