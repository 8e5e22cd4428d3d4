#pragma once

#include "theme/contextmenu.h"

#include <QBoxLayout>
#include <QHash>
#include <QList>
#include <QUuid>
#include <QWidget>

// Brings a set of row widgets, one per item and keyed by keyOf(item), in line
// with items: rows of unchanged items stay, rows of changed or removed ones go
// (later: a click inside one may still be on the stack, or a menu opened on it), new ones are made by
// make(item). same(row, item) tells whether a row still shows its item.
// Returns the rows in the items' order, for the caller to place.
template <typename Key, typename Row, typename Item, typename KeyOf, typename Make, typename Same>
QList<Row *> syncKeyed(QHash<Key, Row *> &rows, const QList<Item> &items, KeyOf keyOf, Make make, Same same)
{
    QHash<Key, Row *> kept;
    QList<Row *> ordered;
    ordered.reserve(items.size());
    for (const Item &item : items) {
        const Key key = keyOf(item);
        Row *row = rows.take(key);
        if (row && !same(*row, item)) {
            ContextMenu::retire(row);
            row = nullptr;
        }
        if (!row)
            row = make(item);
        kept.insert(key, row);
        ordered.append(row);
    }
    for (Row *gone : std::as_const(rows))
        ContextMenu::retire(gone);
    rows = kept;
    return ordered;
}

// syncKeyed, with the rows shown by layout in the items' order.
template <typename Key, typename Row, typename Item, typename KeyOf, typename Make, typename Same>
QList<Row *> syncKeyedRows(QBoxLayout *layout, QHash<Key, Row *> &rows, const QList<Item> &items, KeyOf keyOf,
                           Make make, Same same)
{
    const QList<Row *> ordered = syncKeyed(rows, items, keyOf, make, same);
    for (Row *row : ordered) {
        layout->removeWidget(row);
        layout->addWidget(row);
    }
    return ordered;
}

// The same for items that carry their key in `id`.
template <typename Row, typename Item, typename Make, typename Same>
void syncKeyedRows(QBoxLayout *layout, QHash<QUuid, Row *> &rows, const QList<Item> &items, Make make, Same same)
{
    syncKeyedRows(layout, rows, items, [](const Item &item) { return item.id; }, make, same);
}
