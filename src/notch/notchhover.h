#pragma once

#include "notch/notchtab.h"

#include <QPointF>
#include <QRectF>
#include <QtGlobal>

#include <functional>
#include <optional>

class NotchModel;

// When the notch opens and closes: from where the pointer is and when it got
// there, the pin, pending prompts and the hover setting. It keeps no timers of
// its own: the owner asks for the next deadline and calls runDue() when it
// has come, so a test drives it with a clock of its own.
class NotchHover
{
public:
    struct Environment {
        std::function<qint64()> clock;        // milliseconds, never going back
        std::function<QPointF()> pointer;     // in the panel, origin top left
        std::function<bool()> hoverToExpand;  // the user's setting
        std::function<bool()> promptPending;  // a permission prompt waits for an answer
        std::function<bool()> heldOpen;       // a menu or dialog of ours is open
    };

    static constexpr qint64 kExpandDelayMs = 140;
    static constexpr qint64 kCollapseDelayMs = 300;
    static constexpr qreal kCollapsedSlack = 2;  // counts as over the tab
    static constexpr qreal kExpandedSlack = 6;   // counts as over the panel; cancels a collapse
    static constexpr qreal kExpandSlack = 4;     // still there when the expansion is due
    static constexpr qreal kConfirmSlack = 10;   // close enough when the collapse is due
    static constexpr qreal kStayOpenSlack = 40;  // movement this near never starts a collapse

    NotchHover(NotchModel &model, Environment environment);

    // Opens the panel; a given tab is selected, pin true pins it (false leaves
    // the pin as it is). Runs even when already open.
    void expand(std::optional<NotchTab> tab, bool pin);
    // Closes the panel and clears the pin; nothing when it is closed.
    void collapse();
    // The pointer moved.
    void track();
    // A button went down somewhere that is not one of our windows.
    void outsidePress();
    // Runs the expansion or collapse whose time has come.
    void runDue();
    // The earliest time runDue() has work, if any.
    std::optional<qint64> nextDeadline() const;

    // The pointer is within slack of the visible content (of the notch itself
    // before the content has reported its frame).
    bool isInside(qreal slack) const;
    // The area that counts as over the content, grown by slack.
    QRectF hitArea(qreal slack) const;
    // The slack that counts as over the content in the current state.
    qreal trackingSlack() const;

    bool expandPending() const { return m_expandAt.has_value(); }

private:
    NotchModel &m_model;
    Environment m_env;
    std::optional<qint64> m_expandAt;
    std::optional<qint64> m_collapseAt;
};
