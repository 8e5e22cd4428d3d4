/*
 * Arranges child widgets in equal columns, row by row, with arrange() doing both the measuring and
 * the placing. heightForWidth() runs it without moving anything; setItems(), a resize and a layout
 * request run it with placing at the current width. Since both use the same arithmetic, the height
 * reported is the height the rows really take.
 */
#include "theme/adaptivegrid.h"

#include <QEvent>

#include <algorithm>

AdaptiveGrid::AdaptiveGrid(int minimumColumnWidth, int spacing, QWidget *parent)
    : QWidget(parent)
    , m_minimumColumnWidth(std::max(1, minimumColumnWidth))
    , m_spacing(std::max(0, spacing))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AdaptiveGrid::setItems(const QList<QWidget *> &items)
{
    m_items.clear();
    for (QWidget *item : items) {
        if (item->parentWidget() != this)
            item->setParent(this);
        // Reparenting hides a widget, and liveItems() skips hidden ones, so each item is shown
        // before arrange() runs.
        m_items.append(item);
        item->show();
    }
    updateGeometry();
    // Placed at once, because a new list need not change the grid's size and so may bring no
    // resize event.
    arrange(width(), true);
}

int AdaptiveGrid::columnsFor(int width) const
{
    // n columns need n widths and n - 1 gaps, hence the one spacing added to the width. With a
    // minimum of 100 and spacing 10, 320 gives 330 / 110 = 3 columns and 319 gives 2.
    return std::max(1, (width + m_spacing) / (m_minimumColumnWidth + m_spacing));
}

QList<QWidget *> AdaptiveGrid::liveItems() const
{
    QList<QWidget *> items;
    // Deleted items have become null here. isHidden() is false when only a parent is hidden, so
    // the grid can be measured before it is shown.
    for (const QPointer<QWidget> &item : m_items)
        if (item && !item->isHidden())
            items.append(item);
    return items;
}

int AdaptiveGrid::arrange(int width, bool place) const
{
    const QList<QWidget *> items = liveItems();
    if (items.isEmpty())
        return 0;
    const int columns = columnsFor(width);
    const int free = std::max(0, width - (columns - 1) * m_spacing);
    // Column c starts at c × free / columns (plus spacing): widths differ by at most a pixel.
    const auto left = [&](int column) { return column * free / columns + column * m_spacing; };
    // The difference of two rounded starts, so the columns fill the width exactly: 302 free pixels
    // in 3 columns give 100, 101 and 101.
    const auto columnWidth = [&](int column) { return (column + 1) * free / columns - column * free / columns; };
    int top = 0;
    for (int first = 0; first < items.size(); first += columns) {
        const int last = std::min<int>(first + columns, items.size());
        int rowHeight = 0;
        for (int i = first; i < last; ++i) {
            QWidget *item = items[i];
            const int w = columnWidth(i - first);
            rowHeight = std::max(rowHeight, item->hasHeightForWidth() ? item->heightForWidth(w)
                                                                      : item->sizeHint().height());
        }
        if (place)
            for (int i = first; i < last; ++i)
                items[i]->setGeometry(left(i - first), top, columnWidth(i - first), rowHeight);
        top += rowHeight + m_spacing;
    }
    // Takes off the spacing added after the last row; there is at least one row, as an empty grid
    // returned earlier.
    return top - m_spacing;
}

int AdaptiveGrid::heightForWidth(int width) const
{
    return arrange(width, false);
}

QSize AdaptiveGrid::sizeHint() const
{
    // At the minimum width exactly one column fits, so this is the height of all items stacked.
    return QSize(m_minimumColumnWidth, heightForWidth(m_minimumColumnWidth));
}

QSize AdaptiveGrid::minimumSizeHint() const
{
    return QSize(0, 0);
}

bool AdaptiveGrid::event(QEvent *event)
{
    // An item asked for another size: the grid's height may change too.
    if (event->type() == QEvent::LayoutRequest) {
        // The grid has no QLayout, so it must pass the request on to its parent and rearrange its
        // rows itself, even if its own size stays the same.
        updateGeometry();
        arrange(width(), true);
    }
    return QWidget::event(event);
}

void AdaptiveGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(width(), true);
}
