#include "notch/notchgeometry.h"

#include <algorithm>
#include <cmath>

namespace NotchGeometry {

Placement place(const Screen &screen)
{
    Placement placement;
    const QRect &frame = screen.geometry;
    if (screen.topInset > 0 && screen.auxiliaryLeft && screen.auxiliaryRight) {
        placement.hasNotch = true;
        placement.notchSize = QSizeF(frame.width() - screen.auxiliaryLeft->width() - screen.auxiliaryRight->width(),
                                     screen.topInset);
    } else {
        // The top panel's height, when the desktop keeps one along the top.
        const qreal bar = screen.available.top() - frame.top();
        placement.notchSize = QSizeF(kFallbackWidth, std::max(bar > 0 ? bar : kFallbackMinHeight, kFallbackMinHeight));
    }
    // The exact centre (QRect::center() rounds an even width down by one).
    const qreal middle = frame.x() + frame.width() / 2.0;
    placement.panelFrame = QRect(int(std::lround(middle - kPanelWidth / 2)), frame.y(), int(kPanelWidth),
                                 int(kPanelHeight));
    return placement;
}

QRectF notchRect(const QSizeF &notchSize)
{
    return QRectF((kPanelWidth - notchSize.width()) / 2, 0, notchSize.width(), notchSize.height());
}

}
