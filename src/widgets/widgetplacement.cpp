#include "widgets/widgetplacement.h"

#include <QRegion>

#include <algorithm>
#include <limits>

namespace {
// --- style
constexpr int kFromRight = 330;
constexpr int kFromTop = 240;
constexpr int kSlotStep = 210;

qint64 distanceSquared(const QPoint &p, const QRect &r)
{
    const qint64 dx = p.x() < r.left() ? r.left() - p.x() : (p.x() > r.right() ? p.x() - r.right() : 0);
    const qint64 dy = p.y() < r.top() ? r.top() - p.y() : (p.y() > r.bottom() ? p.y() - r.bottom() : 0);
    return dx * dx + dy * dy;
}
}

namespace WidgetPlacement {

QPoint defaultBottomLeft(const QRect &available, int index)
{
    return {available.x() + available.width() - kFromRight, available.y() + kFromTop + kSlotStep * index};
}

QPoint visibleBottomLeft(const QPoint &saved, const QSize &size, const QList<QRect> &screens)
{
    const QRect window(QPoint(saved.x(), saved.y() - size.height()), size);
    QRegion hidden(window);
    const QRect *target = nullptr;
    qint64 mostShown = 0;
    for (const QRect &screen : screens) {
        hidden -= screen;
        const QRect shown = screen & window;
        const qint64 area = qint64(shown.width()) * shown.height();
        if (area > mostShown) {
            mostShown = area;
            target = &screen;
        }
    }
    // Wholly on the screens, also across two side by side.
    if (screens.isEmpty() || hidden.isEmpty())
        return saved;
    if (!target) {
        qint64 best = std::numeric_limits<qint64>::max();
        for (const QRect &screen : screens) {
            if (const qint64 d = distanceSquared(window.center(), screen); d < best) {
                best = d;
                target = &screen;
            }
        }
    }
    const int left = std::clamp(window.left(), target->left(), std::max(target->left(), target->right() + 1 - size.width()));
    const int top = std::clamp(window.top(), target->top(), std::max(target->top(), target->bottom() + 1 - size.height()));
    return {left, top + size.height()};
}

}
