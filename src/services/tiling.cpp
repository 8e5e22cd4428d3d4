/*
 * Divides the free part of a screen into one rectangle per window, in window order. Positions are
 * worked out as doubles with y growing upward, then flipped against the screen height and shifted
 * by the screen's origin. The list is empty when there are no windows or no free area.
 */
#include "services/tiling.h"

#include <cmath>

namespace Tiling {

QList<QRect> frames(ViewLayout layout, int count, const QRect &screen, const QRect &available)
{
    QList<QRect> result;
    if (count <= 0 || available.isEmpty())
        return result;
    // Work in a frame that is local to the screen with its origin at the
    // bottom left, as window placement is usually reasoned about, then turn
    // each rectangle back into top-left coordinates.
    const double top = screen.height();
    const double x0 = available.x() - screen.x();
    const double y0 = double(screen.y() + screen.height()) - double(available.y() + available.height());
    const double W = available.width(), H = available.height();
    const int n = count;
    int cols = int(std::ceil(std::sqrt(double(n))));
    if (cols < 1)
        cols = 1;
    // Rounds up: 5 windows give 3 columns and (5 + 2) / 3 = 2 rows.
    const int rows = (n + cols - 1) / cols;

    for (int i = 0; i < n; ++i) {
        double x = 0, y = 0, w = 0, h = 0;
        switch (layout) {
        case ViewLayout::single:
            w = 0.6 * W;
            h = 0.7 * H;
            x = x0 + 40 + 30.0 * i;
            y = y0 + 40;
            break;
        case ViewLayout::sideBySide:
            w = W / n;
            h = H;
            x = x0 + i * w;
            y = y0;
            break;
        case ViewLayout::stacked:
            w = W;
            h = H / n;
            x = x0;
            // y grows upward here, so the first window gets the largest offset: of three, it sits
            // at y0 + 2h.
            y = y0 + (n - 1 - i) * h;
            break;
        case ViewLayout::grid:
            w = W / cols;
            h = H / rows;
            x = x0 + (i % cols) * w;
            y = y0 + (rows - 1 - i / cols) * h;
            break;
        }
        // Edges are truncated, not sizes: two columns across 101 pixels from 0 become 0 to 50 and
        // 50 to 101, without a gap.
        const int left = int(std::trunc(x)), right = int(std::trunc(x + w));
        const int upper = int(std::trunc(top - (y + h))), lower = int(std::trunc(top - y));
        result.append(QRect(screen.x() + left, screen.y() + upper, right - left, lower - upper));
    }
    return result;
}

} // namespace Tiling
