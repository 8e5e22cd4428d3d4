#pragma once

#include "core/agentsession.h"
#include "store/sessionsfigures.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSet>
#include <QTimeZone>

// The rows of the sessions table: the store's sessions narrowed, sorted and
// cut (SessionsFigures::tableRows), with the checked ids. The display texts
// are those the row shows; the painting is the delegate's.
class SessionsTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Check, Date, Session, Id, Model, Tokens, Spend, Status, Action, ColumnCount };
    enum Role { CheckedRole = Qt::UserRole + 1 };

    using QAbstractTableModel::QAbstractTableModel;

    // Shows rows (indexes into sessions); the list is shared, not copied. The
    // change is announced row by row, keyed by session id: a row that moved
    // is moved, rows that came or went are inserted or removed, and every row
    // is announced as changed; only a change that is none of these (a new
    // sort order) relays the rows out, and the view is never reset.
    void setRows(const QList<AgentSession> &sessions, const QList<int> &rows);
    void setSelected(const QSet<QString> &selected);
    // The zone of the dates screen readers are told (Qt::AccessibleTextRole).
    void setZone(const QTimeZone &zone) { m_zone = zone; }

    const AgentSession &sessionAt(int row) const { return m_sessions.at(m_rows.at(row)); }
    QStringList rowIds() const;
    const QSet<QString> &selected() const { return m_selected; }

    // A column's caption as the header shows it ("" over the check boxes).
    static QString caption(int column);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // The captions, for screen readers ("Select" over the check boxes).
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The check box cells are checkable (Qt::CheckStateRole tells their state).
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<AgentSession> m_sessions;
    QList<int> m_rows;
    QStringList m_rowIds;
    QSet<QString> m_selected;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
};
