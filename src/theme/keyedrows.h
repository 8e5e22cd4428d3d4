#pragma once

#include "theme/contextmenu.h"

#include <QBoxLayout>
#include <QList>
#include <QWidget>

#include <type_traits>

// Keyed rows: a list view's row widgets, one per item and keyed by
// keyOf(item) in a QHash or QMap, brought in line with the items by one call
// of KeyedRows::sync. For each item:
// - a row whose same(row, item) holds stays as it is (with whatever is under
//   the pointer);
// - a row whose item changed is brought up to date in place by update(row,
//   item) when the caller gives one, else replaced by a new one;
// - an item without a row gets one from make(item), unless make gives none
//   (its slice of work is spent): the item is left out until a later sync;
// - an item whose key came earlier in the list is skipped.
// Rows of removed or replaced items go later (a click inside one may still be
// on the stack, or a menu opened on it: ContextMenu::retire). With a layout,
// the rows stand at its end in the items' order, and only those out of place
// are taken out and put back: one new item costs one insertion, a removed one
// none.
namespace KeyedRows {

// Rows made and rows put into a layout by sync since the program started
// (for tests and benchmarks).
struct Counts
{
    qint64 made = 0;
    qint64 inserted = 0;
};
Counts &counts();

// The update of callers that have none: a changed row is replaced.
struct Replace
{
};
inline constexpr Replace replace{};

// Puts rows at the end of layout in this order. The longest run of rows
// already standing in order stays; the others are inserted where they belong.
void place(QBoxLayout *layout, const QList<QWidget *> &rows);

// The rows in the items' order; with a layout, shown by it in that order.
template <typename Map, typename Items, typename KeyOf, typename Make, typename Same, typename Update = Replace>
QList<typename Map::mapped_type> sync(QBoxLayout *layout, Map &rows, const Items &items, KeyOf keyOf, Make make,
                                      Same same, Update update = {})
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
    ordered.reserve(qsizetype(std::size(items)));
    for (const auto &item : items) {
        const auto key = keyOf(item);
        if (kept.contains(key))
            continue;
        RowPointer row = rows.take(key);
        if (row && !same(*row, item)) {
            if constexpr (std::is_same_v<Update, Replace>) {
                retire(row);
                row = nullptr;
            } else {
                update(*row, item);
            }
        }
        if (!row) {
            row = make(item);
            if (!row)
                continue;
            ++counts().made;
            made.append(row);
        }
        kept.insert(key, row);
        ordered.append(row);
    }
    for (RowPointer gone : std::as_const(rows))
        retire(gone);
    rows = kept;
    if (layout) {
        place(layout, QList<QWidget *>(ordered.begin(), ordered.end()));
        for (RowPointer row : std::as_const(made))
            row->show(); // at once, not when the layout gets round to it
    }
    return ordered;
}

} // namespace KeyedRows
