#pragma once

#include "support/blackbox/waitinghook.h"
#include "support/blackbox/xvfbdisplay.h"
#include "theme/ds.h"

#include <QPoint>
#include <QRect>

#include <optional>

// Where a permission prompt's Allow shows on a black-box screen, found by
// its colour; each waits up to a minute for it.
namespace PromptScreen {

// The oldest notch card's Allow once it shows armed (dimmed, it has another
// colour): the first of its colour on the screen's upper half.
inline std::optional<QPoint> notchAllow(XvfbDisplay &display)
{
    const QRect upper(0, 0, display.screen().width, display.screen().height / 2);
    const auto found = display.waitForColour(upper, answerColour(DS::green()), kAnswerTolerance, 60000);
    if (!found)
        return std::nullopt;
    return *found + QPoint(24, 4);
}

// The first prompt row's Allow on the Sessions page of the dashboard whose
// window lies at `dashboard`: the second filled dark button down the page's
// right edge (the first is the header's Export).
inline std::optional<QPoint> sessionsRowAllow(XvfbDisplay &display, const QRect &dashboard)
{
    // The strip where the rows' Allow buttons stand, and how long a run of their fill is.
    constexpr int kRightEdge = 160;
    constexpr int kButtonRun = 30;
    const QRect rightEdge(dashboard.right() - kRightEdge, dashboard.top(), kRightEdge, dashboard.height());
    QList<QPoint> buttons;
    if (!QTest::qWaitFor([&] {
            buttons = findSolidRuns(display.grab(), rightEdge, DS::ink(), kButtonRun);
            return buttons.size() >= 2;
        }, 60000))
        return std::nullopt;
    return buttons[1] + QPoint(kButtonRun / 2, 4);
}

} // namespace PromptScreen
