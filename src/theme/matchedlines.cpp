/*
 * Watches a container and its labels, and on a resize or layout request gives the labels the
 * height needed by the tallest one shown.
 */
#include "theme/matchedlines.h"

#include "theme/elidedlabel.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

MatchedLines::MatchedLines(QWidget *container, QList<ElidedLabel *> labels) : QObject(container)
{
    for (ElidedLabel *label : labels) {
        m_labels.append(label);
        label->installEventFilter(this);
    }
    container->installEventFilter(this);
}

void MatchedLines::match()
{
    int height = 0;
    for (const QPointer<ElidedLabel> &label : std::as_const(m_labels))
        if (label && label->isVisibleTo(label->window()))
            height = std::max(height, label->heightForWidth(label->width()));
    // Setting a minimum height asks for a new layout, which comes back through the event filter;
    // skipping labels that already have the height ends that round.
    for (const QPointer<ElidedLabel> &label : std::as_const(m_labels))
        if (label && label->minimumHeight() != height)
            label->setMinimumHeight(height);
}

bool MatchedLines::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
        match();
    return false;
}
