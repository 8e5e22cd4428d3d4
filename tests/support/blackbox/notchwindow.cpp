#include "support/blackbox/notchwindow.h"

#include "support/blackbox/xvfbdisplay.h"

#include <QRegion>

namespace {
constexpr int kContentWidth = 660;
constexpr int kTrackingSlack = 6; // the open panel's input shape reaches at most this far out
constexpr int kOpenWidth = 600;   // a shape this wide is no longer the tab
} // namespace

namespace NotchWindow {

QRect shape(const XvfbDisplay &display)
{
    const auto window = display.findWindow(QString::fromLatin1(title));
    return window ? display.inputShape(window->id).boundingRect() : QRect();
}

std::optional<QRect> openContent(const XvfbDisplay &display)
{
    const auto window = display.findWindow(QString::fromLatin1(title));
    if (!window)
        return std::nullopt;
    const QRect shape = display.inputShape(window->id).boundingRect();
    if (shape.width() <= kOpenWidth)
        return std::nullopt;
    const int slack = (shape.width() - kContentWidth) / 2;
    if (slack < 0 || slack > kTrackingSlack)
        return std::nullopt;
    return shape.adjusted(slack, slack, -slack, -slack).translated(window->geometry.topLeft());
}

} // namespace NotchWindow
