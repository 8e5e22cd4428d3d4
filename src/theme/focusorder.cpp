/*
 * Gathers the visible Tab stops of an area, sorts them by position and links them with
 * QWidget::setTabOrder. follow() carries the last stop of one area over to the next, so that the
 * areas form one run; lastStop() walks the chain as it stands and changes nothing.
 */
#include "theme/focusorder.h"

#include <QWidget>

#include <algorithm>

namespace FocusOrder {

QList<QWidget *> stops(QWidget *area)
{
    QList<QWidget *> found;
    if ((area->focusPolicy() & Qt::TabFocus) && area->isVisibleTo(area->window()))
        found.append(area);
    for (QWidget *child : area->findChildren<QWidget *>()) {
        // A child with a focus proxy is left out, as its focus goes to the proxy.
        if ((child->focusPolicy() & Qt::TabFocus) && !child->focusProxy() && child->isVisibleTo(area))
            found.append(child);
    }
    const auto place = [area](const QWidget *widget) {
        const QPoint at = widget == area ? QPoint() : widget->mapTo(area, QPoint());
        return std::pair{at.y(), at.x()};
    };
    // The pairs compare y first: a stop at x 200, y 10 comes before one at x 0, y 11.
    std::stable_sort(found.begin(), found.end(), [&](QWidget *a, QWidget *b) { return place(a) < place(b); });
    return found;
}

QWidget *lastStop(QWidget *area)
{
    // Widgets Tab never stops at may lie in between (a status line made
    // beside the area): the area's stops end at the first other stop.
    QWidget *last = area;
    for (QWidget *at = area->nextInFocusChain(); at && at != area; at = at->nextInFocusChain()) {
        if (!(at->focusPolicy() & Qt::TabFocus))
            continue;
        if (!area->isAncestorOf(at))
            break;
        last = at;
    }
    return last;
}

void follow(QWidget *anchor, const QList<QWidget *> &areas)
{
    // With a null anchor the first stop found starts the chain.
    QWidget *last = anchor;
    for (QWidget *area : areas) {
        for (QWidget *stop : stops(area)) {
            if (last)
                QWidget::setTabOrder(last, stop);
            last = stop;
        }
    }
}

} // namespace FocusOrder
