#include "dashboard/settings/equalcolumns.h"

#include <QWidget>

#include <algorithm>

EqualColumns::EqualColumns(QWidget *parent)
    : QLayout(parent)
{
}

EqualColumns::~EqualColumns()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void EqualColumns::addItem(QLayoutItem *item)
{
    item->setAlignment(Qt::AlignTop);
    m_items.append(item);
    invalidate();
}

QLayoutItem *EqualColumns::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem *EqualColumns::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

QSize EqualColumns::spread(QSize (QLayoutItem::*size)() const) const
{
    QSize widest;
    int columns = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        widest = widest.expandedTo((item->*size)());
        ++columns;
    }
    if (columns == 0)
        return {};
    const QMargins margins = contentsMargins();
    return {columns * widest.width() + (columns - 1) * spacing() + margins.left() + margins.right(),
            widest.height() + margins.top() + margins.bottom()};
}

QSize EqualColumns::sizeHint() const { return spread(&QLayoutItem::sizeHint); }

QSize EqualColumns::minimumSize() const { return spread(&QLayoutItem::minimumSize); }

bool EqualColumns::hasHeightForWidth() const
{
    return std::any_of(m_items.begin(), m_items.end(),
                       [](const QLayoutItem *item) { return !item->isEmpty() && item->hasHeightForWidth(); });
}

int EqualColumns::columnWidth(int width) const
{
    const int columns =
        int(std::count_if(m_items.begin(), m_items.end(), [](const QLayoutItem *item) { return !item->isEmpty(); }));
    if (columns == 0)
        return 0;
    const QMargins margins = contentsMargins();
    return std::max(0, (width - margins.left() - margins.right() - (columns - 1) * spacing()) / columns);
}

int EqualColumns::heightForWidth(int width) const
{
    const int column = columnWidth(width);
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        height = std::max(height, item->hasHeightForWidth() ? item->heightForWidth(column) : item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return height + margins.top() + margins.bottom();
}

void EqualColumns::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const int column = columnWidth(rect.width());
    int x = inner.x();
    for (QLayoutItem *item : std::as_const(m_items)) {
        if (item->isEmpty())
            continue;
        // The item's own top alignment gives it its height for the column's width.
        item->setGeometry(QRect(x, inner.y(), column, inner.height()));
        x += column + spacing();
    }
}
