/*
 * Divides the row's width among the items that are not empty, then places them from left to right.
 * Size hints, height and placement skip empty items in the same way, and height and placement both
 * take their widths from columnWidths(), so the height promised for a width matches the columns
 * laid out at that width.
 */
#include "dashboard/settings/equalcolumns.h"

#include <QWidget>

#include <algorithm>

EqualColumns::EqualColumns(QWidget *parent)
    : QLayout(parent)
{
}

EqualColumns::~EqualColumns()
{
    // The layout owns its items; takeAt() gives each one up and returns null once the list is
    // empty, which ends the loop.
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

// With items 100 and 60 wide, spacing 10 and no margins, the widest item rules without sum: 2 *
// 100 + 10 = 210. With sum it is 100 + 60 + 10 = 170. The height is the tallest item's either way.
QSize EqualColumns::spread(QSize (QLayoutItem::*size)() const, bool sum) const
{
    QSize total;
    int columns = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize one = (item->*size)();
        total = QSize(sum ? total.width() + one.width() : std::max(total.width(), one.width()),
                      std::max(total.height(), one.height()));
        ++columns;
    }
    if (columns == 0)
        return {};
    const QMargins margins = contentsMargins();
    const int width = sum ? total.width() : columns * total.width();
    return {width + (columns - 1) * spacing() + margins.left() + margins.right(),
            total.height() + margins.top() + margins.bottom()};
}

QSize EqualColumns::sizeHint() const { return spread(&QLayoutItem::sizeHint, false); }

QSize EqualColumns::minimumSize() const { return spread(&QLayoutItem::minimumSize, true); }

bool EqualColumns::hasHeightForWidth() const
{
    return std::any_of(m_items.begin(), m_items.end(),
                       [](const QLayoutItem *item) { return !item->isEmpty() && item->hasHeightForWidth(); });
}

QList<int> EqualColumns::columnWidths(int width) const
{
    QList<const QLayoutItem *> shown;
    for (const QLayoutItem *item : m_items)
        if (!item->isEmpty())
            shown.append(item);
    // -1 marks a column whose width is still undecided.
    QList<int> widths(shown.size(), -1);
    if (shown.isEmpty())
        return widths;
    const QMargins margins = contentsMargins();
    int free = width - margins.left() - margins.right() - int(shown.size() - 1) * spacing();
    qsizetype open = shown.size();
    // An item that cannot narrow to the equal share keeps its minimum; the
    // others share what is left equally.
    for (bool changed = true; changed && open > 0;) {
        // Each item held at its minimum shrinks the share of the rest, so items that fitted are
        // checked again. With 300 free and minimums 160, 50 and 50, the share is 100; the first
        // keeps 160, and the other two get 140 / 2 = 70.
        changed = false;
        const int share = std::max(0, free) / int(open);
        for (qsizetype i = 0; i < shown.size(); ++i) {
            if (widths[i] >= 0 || shown[i]->minimumSize().width() <= share)
                continue;
            widths[i] = shown[i]->minimumSize().width();
            free -= widths[i];
            --open;
            changed = true;
        }
    }
    // When every item kept its minimum, open is 0 and must not divide. Pixels left over by the
    // integer division stay unused at the right.
    const int share = open > 0 ? std::max(0, free) / int(open) : 0;
    for (int &w : widths)
        if (w < 0)
            w = share;
    return widths;
}

int EqualColumns::heightForWidth(int width) const
{
    const QList<int> widths = columnWidths(width);
    int height = 0;
    int i = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        // widths has entries for shown items only, so i moves on only past those.
        const int column = widths[i++];
        height = std::max(height, item->hasHeightForWidth() ? item->heightForWidth(column) : item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return height + margins.top() + margins.bottom();
}

void EqualColumns::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    // The full width goes in, not inner's, because columnWidths() takes the margins off itself.
    const QList<int> widths = columnWidths(rect.width());
    int x = inner.x();
    int i = 0;
    for (QLayoutItem *item : std::as_const(m_items)) {
        if (item->isEmpty())
            continue;
        const int column = widths[i++];
        // The item's own top alignment gives it its height for the column's width.
        item->setGeometry(QRect(x, inner.y(), column, inner.height()));
        x += column + spacing();
    }
}
