#pragma once

#include "core/permissionrequest.h"
#include "theme/keyedrows.h"
#include "theme/slicebudget.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

class QVBoxLayout;

// The pending permission prompts of a view: one row per prompt, in the
// store's order, every one of them. Rows are keyed by request (KeyedRows):
// a prompt that stays keeps its row, a new one costs one row and one
// insertion. The rows of a burst are built a slice at a time, oldest first
// (SliceBudget): sync() says when some are still to come, and the view syncs
// again on the next turn of the event loop.
//
// The column keeps the keyboard and the view with the user:
// - the rows stand in the Tab order where they stand on screen, after the
//   Tab stop that comes before the column;
// - an answer that disables the focused button leaves the focus on its row
//   (Qt would pass it on to the next prompt's answer);
// - when the row the user was at (the focus in it, or answered here) leaves,
//   the focus goes to the row that takes its place, as a whole (else the
//   row before it, else the next Tab stop after the column), and when that
//   row's top was above the view, the view goes up to where it began, where
//   the next row now stands.
class PromptColumn : public QWidget
{
    Q_OBJECT
public:
    explicit PromptColumn(int spacing, QWidget *parent = nullptr);

    // Brings rows (the view's own map, keyed by request id) in line with
    // requests, as KeyedRows::sync does, building new rows only while the
    // slice lasts. Returns whether every request has its row.
    template <typename Row, typename Make, typename Same, typename Update = KeyedRows::Replace>
    bool sync(QHash<QUuid, Row *> &rows, const QList<PermissionRequest> &requests, Make make, Same same,
              Update update = {})
    {
        SliceBudget slice;
        if (QWidget *leaving = userRow()) {
            QSet<const QWidget *> staying;
            staying.reserve(requests.size());
            for (const PermissionRequest &request : requests)
                staying.insert(rows.value(request.id));
            if (!staying.contains(leaving))
                handOver(leaving, staying);
        }
        m_made.clear();
        // Each row shown would lay out the whole column at once: one pass
        // for the slice is enough.
        m_layout->setEnabled(false);
        const QList<Row *> ordered = KeyedRows::sync(
            m_layout, rows, requests, [](const PermissionRequest &request) { return request.id; },
            [&](const PermissionRequest &request) -> Row * {
                if (!slice.allows())
                    return nullptr;
                Row *row = make(request);
                adopt(row);
                return row;
            },
            same, update);
        m_layout->setEnabled(true);
        m_layout->activate();
        m_rows = QList<QWidget *>(ordered.begin(), ordered.end());
        placeInTabOrder();
        return !slice.isSpent();
    }

    // The rows in the store's order, as far as they are built.
    const QList<QWidget *> &rows() const { return m_rows; }
    template <typename Row>
    QList<Row *> rowsAs() const
    {
        QList<Row *> typed;
        typed.reserve(m_rows.size());
        for (QWidget *row : m_rows)
            typed.append(static_cast<Row *>(row));
        return typed;
    }

    // The row was answered here without the focus in it (a shortcut): when
    // it leaves, the view keeps its place in sight.
    void answeredHere(QWidget *row);

protected:
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void adopt(QWidget *row);
    // The row holding the focus, else the one answered here, if still listed.
    QWidget *userRow() const;
    QWidget *rowOf(QWidget *widget) const;
    void handOver(QWidget *leaving, const QSet<const QWidget *> &staying);
    void keepInView(QWidget *leaving);
    void placeInTabOrder();
    QWidget *tabStopBefore() const;
    QWidget *tabStopAfter(QWidget *row) const;

    QVBoxLayout *m_layout;
    QList<QWidget *> m_rows;
    QList<QWidget *> m_made;
    QPointer<QWidget> m_answered;
    // Whether the focus came to a row (as a whole) by the keyboard.
    bool m_rowFocusByKey = false;
};
