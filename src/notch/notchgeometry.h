#pragma once

#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <algorithm>
#include <optional>

// Where the notch panel goes on a screen. Everything is in logical pixels in
// Qt's global coordinates (y grows downwards).
namespace NotchGeometry {

inline constexpr qreal kPanelWidth = 780;
inline constexpr qreal kPanelHeight = 600;
inline constexpr qreal kExpandedWidth = 640;
inline constexpr qreal kEar = 10;
inline constexpr qreal kFallbackWidth = 190;
inline constexpr qreal kFallbackMinHeight = 24;
inline constexpr qreal kCollapsedBottomRadius = 12;
inline constexpr qreal kExpandedBottomRadius = 28;

// What a screen tells about its top edge. A screen with a camera notch has a
// top inset and the two strips of the top bar left and right of it.
struct Screen {
    QRect geometry;
    QRect available;
    qreal topInset = 0;
    std::optional<QRectF> auxiliaryLeft;
    std::optional<QRectF> auxiliaryRight;
};

struct Placement {
    QSizeF notchSize;
    bool hasNotch = false;
    QRect panelFrame;
    bool operator==(const Placement &) const = default;
};

// The notch of the screen (or the fallback tab: 190 wide, as high as the top
// panel but at least 24) and the panel frame hanging from the top edge,
// centred horizontally.
Placement place(const Screen &screen);

// The notch itself, centred at the top of the panel: the hit area before the
// root view has reported its content.
QRectF notchRect(const QSizeF &notchSize);

// The radius of the outline's lower corners in either look.
inline constexpr qreal bottomRadius(bool expanded)
{
    return expanded ? kExpandedBottomRadius : kCollapsedBottomRadius;
}

// The same, no larger than a frame passing by leaves room for (below the
// ears, within half the width between them): the radius changes at once
// when the panel opens while the frame is still small.
inline qreal bottomRadius(bool expanded, const QRectF &frame)
{
    const qreal room = std::min(frame.height() - kEar, frame.width() / 2 - kEar);
    return std::max<qreal>(0, std::min(bottomRadius(expanded), room));
}

}
