#pragma once

#include <QObject>
#include <QRect>

#include <optional>

class QWindow;

// What the desktop knows of other programs' windows lying over ours. A part
// of a window that another window covered is flushed from the window's own
// picture when it is uncovered, with no frame of the part itself (and with a
// compositor, with no exposure at all): only the window system can tell that
// it was out of sight. The platform supplies it (ArmingGuard::setWindowCovers).
class WindowCovers : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The last time another window lay over an area.
    struct Cover
    {
        bool now = false;   // one lies over it now
        qint64 endedAt = 0; // else: when the last one left it, on the arming clock (ArmingGuard::now)
    };

    // Whether another program's window lies over any of area (in window's
    // own coordinates) now, or did lately (the platform keeps a few seconds);
    // none when not, or when it cannot tell.
    virtual std::optional<Cover> lastCover(QWindow *window, const QRect &area) = 0;

signals:
    // Another window came, went, moved or was raised or lowered.
    void changed();
};
