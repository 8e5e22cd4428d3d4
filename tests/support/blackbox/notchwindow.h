#pragma once

#include <QRect>

#include <optional>

class XvfbDisplay;

// The notch's window of the application under test, as the X server shows it.
namespace NotchWindow {

inline constexpr auto title = "Tarnwick notch";

// The input shape of the notch's window in its own coordinates (empty when
// there is no such window).
QRect shape(const XvfbDisplay &display);

// The open panel's content in screen coordinates, read now: its input shape
// has grown past the tab. The shape has the slack where the window reaches
// past the content (with a compositor), none where it is clipped to it;
// without a compositor the window also moves and resizes with the content,
// so both are read afresh. None while the panel is not open.
std::optional<QRect> openContent(const XvfbDisplay &display);

} // namespace NotchWindow
