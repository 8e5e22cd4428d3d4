#include "widgets/widgetplacement.h"

#include <algorithm>
#include <limits>

namespace {
// --- style
constexpr int kFromRight = 330;
constexpr int kFromTop = 240;
constexpr int kSlotStep = 210;
// A window shows enough of itself to be grabbed and read.
constexpr int kMinVisibleWidth = 60;
constexpr int kMinVisibleHeight = 32;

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
    const QRect *nearest = nullptr;
    qint64 best = std::numeric_limits<qint64>::max();
    for (const QRect &screen : screens) {
        const QRect shown = screen & window;
        if (shown.width() >= std::min(kMinVisibleWidth, size.width())
            && shown.height() >= std::min(kMinVisibleHeight, size.height()))
            return saved;
        const qint64 d = distanceSquared(window.center(), screen);
        if (d < best) {
            best = d;
            nearest = &screen;
        }
    }
    if (!nearest)
        return saved;
    const int left = std::clamp(window.left(), nearest->left(), std::max(nearest->left(), nearest->right() + 1 - size.width()));
    const int top = std::clamp(window.top(), nearest->top(), std::max(nearest->top(), nearest->bottom() + 1 - size.height()));
    return {left, top + size.height()};
}

}
