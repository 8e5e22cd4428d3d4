#include "dashboard/sessions/sessionstablemodel.h"

#include "core/textutil.h"
#include "core/agentkind.h"

void SessionsTableModel::setRows(const QList<AgentSession> &sessions, const QList<int> &rows)
{
    QStringList ids;
    ids.reserve(rows.size());
    for (int i : rows)
        ids.append(sessions.at(i).id);
    if (ids.size() == m_rowIds.size()) {
        // Same number of rows: the view keeps its state and repaints in place.
        emit layoutAboutToBeChanged();
        m_sessions = sessions;
        m_rows = rows;
        m_rowIds = ids;
        emit layoutChanged();
        if (!m_rows.isEmpty())
            emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, ColumnCount - 1));
        return;
    }
    beginResetModel();
    m_sessions = sessions;
    m_rows = rows;
    m_rowIds = ids;
    endResetModel();
}

void SessionsTableModel::setSelected(const QSet<QString> &selected)
{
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

int SessionsTableModel::rowCount(const QModelIndex &parent) const
{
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
    if (role == CheckedRole)
        return m_selected.contains(session.id);
    if (role != Qt::DisplayRole)
        return {};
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
