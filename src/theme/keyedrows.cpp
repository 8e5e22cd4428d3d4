/*
 * Puts rows in order at the end of a layout with few insertions. place() looks up where each row
 * stands, leaves the longest rising run of those positions alone, and takes out and reinserts the
 * rest.
 */
#include "theme/keyedrows.h"

#include <QHash>

#include <algorithm>

namespace KeyedRows {

Counts &counts()
{
    static Counts all;
    return all;
}

namespace {
// Which of positions (-1: not there) form the longest strictly rising run.
QList<bool> longestRisingRun(const QList<int> &positions)
{
    QList<qsizetype> tails;    // index of the last element of the best run of each length
    QList<qsizetype> previous(positions.size(), -1);
    for (qsizetype i = 0; i < positions.size(); ++i) {
        if (positions[i] < 0)
            continue;
        // Positions 3, 0, 1 show how it goes: 0 replaces 3 as the best end of a run of one, then 1
        // extends it, so 0 and 1 stay and 3 moves.
        const auto at = std::lower_bound(tails.begin(), tails.end(), positions[i],
                                         [&positions](qsizetype tail, int value) { return positions[tail] < value; });
        if (at != tails.begin())
            previous[i] = *(at - 1);
        if (at == tails.end())
            tails.append(i);
        else
            *at = i;
    }
    QList<bool> inRun(positions.size(), false);
    for (qsizetype i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = previous[i])
        inRun[i] = true;
    return inRun;
}
} // namespace

void place(QBoxLayout *layout, const QList<QWidget *> &rows)
{
    QHash<const QWidget *, int> at;
    for (int i = 0; i < layout->count(); ++i) {
        if (const QWidget *widget = layout->itemAt(i)->widget())
            at.insert(widget, i);
    }
    QList<int> positions;
    positions.reserve(rows.size());
    for (const QWidget *row : rows)
        positions.append(at.value(row, -1));
    const QList<bool> stays = longestRisingRun(positions);
    qsizetype staying = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (stays[i])
            ++staying;
        else if (positions[i] >= 0)
            layout->removeWidget(rows[i]);
    }
    // Counts what stands before the rows, which must be at the layout's end: with 2 other items
    // and 3 rows, one of them taken out, 4 - 2 = 2.
    const int first = int(layout->count() - staying);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (stays[i])
            continue;
        // Going upwards, the rows before this one are already in place, so its index is final.
        layout->insertWidget(first + int(i), rows[i]);
        ++counts().inserted;
    }
}

} // namespace KeyedRows
