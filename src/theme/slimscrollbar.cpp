/*
 * Gives a scroll bar a slim rounded handle without arrows or a visible track, using one style
 * sheet for both orientations. The ink is white on dark and black otherwise; hovering or pressing
 * changes only its alpha.
 */
#include "theme/slimscrollbar.h"

#include <QScrollBar>

void makeSlim(QScrollBar *bar, bool onDark)
{
    const QString ink = onDark ? QStringLiteral("255, 255, 255") : QStringLiteral("0, 0, 0");
    // Builds the inside of an rgba() value, such as 255, 255, 255, 56 for a handle at rest on
    // dark.
    const QString rest = ink + (onDark ? QStringLiteral(", 56") : QStringLiteral(", 46"));
    const QString hover = ink + (onDark ? QStringLiteral(", 110") : QStringLiteral(", 90"));
    // Replaces any style sheet set on this bar before. Each marker occurs twice, and arg() fills
    // both places.
    bar->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 12px; margin: 6px 3px 6px 0; }"
        "QScrollBar::handle:vertical { background: rgba(%1); border-radius: 3px; min-height: 36px;"
        " margin: 0 1px; }"
        "QScrollBar::handle:vertical:hover, QScrollBar::handle:vertical:pressed { background: rgba(%2); }"
        "QScrollBar:horizontal { background: transparent; height: 12px; margin: 0 6px 3px 6px; }"
        "QScrollBar::handle:horizontal { background: rgba(%1); border-radius: 3px; min-width: 36px;"
        " margin: 1px 0; }"
        "QScrollBar::handle:horizontal:hover, QScrollBar::handle:horizontal:pressed { background: rgba(%2); }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }"
        // A bar kept on a page that does not scroll holds its room and shows nothing.
        "QScrollBar::handle:disabled { background: transparent; }").arg(rest, hover));
}
