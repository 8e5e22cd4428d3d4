/*
 * Keeps the table's rows and tells the view what changed when a new list arrives. The new ids are
 * compared with the stored ones, the common start and end are set aside, and what remains is
 * announced as an insertion, a removal, a single move, a relayout or a replacement. The sessions,
 * the row indexes and the ids describe one state, so they change together, between the begin and
 * end calls that the view listens to. Cell texts, check states and screen reader words are then
 * worked out on request from that state.
 */
#include "dashboard/sessions/sessionstablemodel.h"

#include "core/format.h"
#include "core/textutil.h"
#include "core/agentkind.h"

#include <algorithm>

namespace {

// What turns one list of row ids into another when the two differ in one
// stretch only: `from` rows of the old list starting at `at` became `to` rows
// of the new one.
struct Stretch
{
    int at = 0;
    int from = 0;
    int to = 0;
};

// Trims the common head, then the common tail; what is left between them differs. [a, b, c, d] ->
// [a, x, d] has head 1 and tail 1, which gives {1, 2, 1}: two rows from row 1 became one. Equal
// lists give from and to of 0.
Stretch differingStretch(const QStringList &before, const QStringList &after)
{
    const int shorter = int(std::min(before.size(), after.size()));
    int head = 0;
    while (head < shorter && before[head] == after[head])
        ++head;
    int tail = 0;
    // The tail may not reach into the head, or repeated ids would be counted twice: [a, a] -> [a]
    // has head 1 and must stop at tail 0, giving one removed row.
    while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    return {head, int(before.size()) - head - tail, int(after.size()) - head - tail};
}

// Whether the stretch is one row moved from its one end to the other:
// [x, a, b] -> [a, b, x] (down) or [a, b, x] -> [x, a, b] (up).
enum class Move { none, down, up };
Move singleMove(const QStringList &before, const QStringList &after, const Stretch &stretch)
{
    // A move needs at least two rows; one id replaced by another in the same place is not a move.
    if (stretch.from != stretch.to || stretch.from < 2)
        return Move::none;
    const int first = stretch.at, last = stretch.at + stretch.from - 1;
    const auto sameShifted = [&](int beforeFrom, int afterFrom) {
        for (int i = 0; i < stretch.from - 1; ++i) {
            if (before[beforeFrom + i] != after[afterFrom + i])
                return false;
        }
        return true;
    };
    // Two neighbours that swap pass both tests; this one comes first, so [a, b] -> [b, a] counts
    // as a move down.
    if (before[first] == after[last] && sameShifted(first + 1, first))
        return Move::down;
    if (before[last] == after[first] && sameShifted(first, first + 1))
        return Move::up;
    return Move::none;
}

} // namespace

void SessionsTableModel::setRows(const QList<AgentSession> &sessions, const QList<int> &rows)
{
    // The new ids are gathered before anything is stored, since the comparison below needs the old
    // and the new list side by side.
    QStringList ids;
    ids.reserve(rows.size());
    for (int i : rows)
        ids.append(sessions.at(i).id);
    // Called between a begin and its end call: the view must still find the old rows at the begin
    // and the new ones at the end.
    const auto store = [&] {
        m_sessions = sessions;
        m_rows = rows;
        m_rowIds = ids;
    };

    const Stretch stretch = differingStretch(m_rowIds, ids);
    if (stretch.from == 0 && stretch.to > 0) {
        beginInsertRows({}, stretch.at, stretch.at + stretch.to - 1);
        store();
        endInsertRows();
    } else if (stretch.to == 0 && stretch.from > 0) {
        beginRemoveRows({}, stretch.at, stretch.at + stretch.from - 1);
        store();
        endRemoveRows();
    } else if (const Move move = singleMove(m_rowIds, ids, stretch); move != Move::none) {
        const int first = stretch.at, last = stretch.at + stretch.from - 1;
        // The destination is the row to land before, counted in the old numbering. For [x, a, b]
        // -> [a, b, x] row 0 goes before row 3, which is last + 1; upwards it is simply first.
        if (move == Move::down)
            beginMoveRows({}, first, first, {}, last + 1);
        else
            beginMoveRows({}, last, last, {}, first);
        store();
        endMoveRows();
    } else if (stretch.from == stretch.to) {
        // The same number of rows in another order (or none moved at all).
        if (stretch.from > 0)
            emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        store();
        if (stretch.from > 0)
            emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    } else {
        // Rows came and went in one stretch: the stretch is replaced.
        beginRemoveRows({}, stretch.at, stretch.at + stretch.from - 1);
        // Only the rows and ids shrink here; the old sessions stay until store(), so the remaining
        // indexes still point into the list they were made for. With [a, b, d] -> [a, x, y, d],
        // row 1 is removed first, then rows 1 and 2 are inserted.
        m_rowIds.remove(stretch.at, stretch.from);
        m_rows.remove(stretch.at, stretch.from);
        endRemoveRows();
        beginInsertRows({}, stretch.at, stretch.at + stretch.to - 1);
        store();
        endInsertRows();
    }
    // A row's figures may change without the row moving: one announcement
    // covers them all, and the view repaints only the rows in sight.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, ColumnCount - 1));
}

void SessionsTableModel::setSelected(const QSet<QString> &selected)
{
    // An unchanged set announces nothing, which spares the view a repaint.
    if (selected == m_selected)
        return;
    m_selected = selected;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, Check), index(int(m_rows.size()) - 1, Check), {CheckedRole});
}

QStringList SessionsTableModel::rowIds() const
{
    return m_rowIds;
}

QString SessionsTableModel::caption(int column)
{
    // The order must follow the Column enum, which indexes this array.
    static const QString captions[ColumnCount] = {QString(),           QStringLiteral("Date"),   QStringLiteral("Session"),
                                                  QStringLiteral("ID"), QStringLiteral("Model"),  QStringLiteral("Tokens"),
                                                  QStringLiteral("Spend"), QStringLiteral("Status"), QStringLiteral("Action")};
    return column >= 0 && column < ColumnCount ? captions[column] : QString();
}

QVariant SessionsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == Check)
        return QStringLiteral("Select");
    return caption(section);
}

Qt::ItemFlags SessionsTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // The flag only marks the cell as checkable. This model takes no edits; the state changes
    // through setSelected().
    if (index.isValid() && index.column() == Check)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

int SessionsTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat, so a valid parent, being a cell, has no rows below it.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SessionsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SessionsTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const AgentSession &session = sessionAt(index.row());
    // Answered in each column, so the whole row can be asked whether it is checked;
    // Qt::CheckStateRole below answers in the Check column alone, or other cells would get a box
    // too.
    if (role == CheckedRole)
        return m_selected.contains(session.id);
    if (role == Qt::CheckStateRole)
        return index.column() == Check ? QVariant(m_selected.contains(session.id) ? Qt::Checked : Qt::Unchecked)
                                       : QVariant();
    if (role == Qt::AccessibleTextRole) {
        // What a screen reader says for each cell: the painted controls and
        // the date get words, outside text loses its bidi isolates.
        const QString title = TextUtil::oneLineOfAnyBreak(session.title);
        switch (index.column()) {
        case Check:
            return (m_selected.contains(session.id) ? QStringLiteral("Selected: ") : QStringLiteral("Select: ")) + title;
        case Date:
            return Format::date(session.updatedAt, u"yMMMd", m_zone) + QStringLiteral(" ")
                + Format::date(session.updatedAt, u"jmm", m_zone);
        case Action: return QStringLiteral("Menu of ") + title;
        // The display text is reused, with its line break spoken as a pause: "Fix it" in project
        // "shop" starts "Fix it, shop".
        default: return TextUtil::withoutIsolates(data(index, Qt::DisplayRole).toString()).replace(QLatin1Char('\n'), QStringLiteral(", "));
        }
    }
    if (role != Qt::DisplayRole)
        return {};
    // Check, Date and Action have no display text and fall to the default.
    switch (index.column()) {
    case Session:
        return TextUtil::oneLineOfAnyBreak(session.title) + "\n" + TextUtil::embedded(session.project()) + " · "
            + Agents::name(session.agent);
    case Id: return SessionsFigures::shortId(session.id);
    case Model: return SessionsFigures::modelCell(session);
    case Tokens: return SessionsFigures::tokensCell(session);
    case Spend: return SessionsFigures::spendCell(session);
    case Status: return SessionsFigures::statusWord(session.status);
    default: return {};
    }
}
