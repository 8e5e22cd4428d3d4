#pragma once

#include "theme/contextmenu.h"

#include <QBoxLayout>
#include <QList>
#include <QUuid>
#include <QWidget>

// Keyed rows: a list view's row widgets, one per item and keyed by
// keyOf(item) in a QHash or QMap, brought in line with the items. Rows of
// unchanged items stay (with whatever is under the pointer), rows of changed
// or removed items go later (a click inside one may still be on the stack, or
// a menu opened on it), new ones are made by make(item). same(row, item)
// tells whether a row still shows its item. An item whose key came earlier in
// the list is skipped.
namespace KeyedRows {

template <typename Map, typename Item, typename KeyOf, typename Make, typename Same>
QList<typename Map::mapped_type> sync(QBoxLayout *layout, Map &rows, const QList<Item> &items, KeyOf keyOf,
                                      Make make, Same same)
{
    using RowPointer = typename Map::mapped_type;
    const auto retire = [layout](RowPointer row) {
        if (layout)
            layout->removeWidget(row);
        ContextMenu::retire(row);
    };
    Map kept;
    QList<RowPointer> ordered;
    QList<RowPointer> made;
    ordered.reserve(items.size());
    for (const Item &item : items) {
        const auto key = keyOf(item);
        if (kept.contains(key))
            continue;
        RowPointer row = rows.take(key);
        if (row && !same(*row, item)) {
            retire(row);
            row = nullptr;
        }
        if (!row) {
            row = make(item);
            made.append(row);
        }
        kept.insert(key, row);
        ordered.append(row);
    }
    for (RowPointer gone : std::as_const(rows))
        retire(gone);
    rows = kept;
    if (layout) {
        for (RowPointer row : std::as_const(ordered)) {
            layout->removeWidget(row);
            layout->addWidget(row);
        }
        for (RowPointer row : std::as_const(made))
            row->show(); // at once, not when the layout gets round to it
    }
    return ordered;
}

} // namespace KeyedRows

// The rows in the items' order, for the caller to place.
template <typename Map, typename Item, typename KeyOf, typename Make, typename Same>
QList<typename Map::mapped_type> syncKeyed(Map &rows, const QList<Item> &items, KeyOf keyOf, Make make, Same same)
{
    return KeyedRows::sync(nullptr, rows, items, keyOf, make, same);
}

// The rows shown by layout in the items' order.
template <typename Map, typename Item, typename KeyOf, typename Make, typename Same>
QList<typename Map::mapped_type> syncKeyedRows(QBoxLayout *layout, Map &rows, const QList<Item> &items, KeyOf keyOf,
                                               Make make, Same same)
{
    return KeyedRows::sync(layout, rows, items, keyOf, make, same);
}

// The same for items that carry their key in `id`.
template <typename Map, typename Item, typename Make, typename Same>
QList<typename Map::mapped_type> syncKeyedRows(QBoxLayout *layout, Map &rows, const QList<Item> &items, Make make,
                                               Same same)
{
    return KeyedRows::sync(layout, rows, items, [](const Item &item) { return item.id; }, make, same);
}
