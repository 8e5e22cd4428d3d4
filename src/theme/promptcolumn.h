#pragma once

#include "core/permissionrequest.h"
#include "theme/keyedrows.h"
#include "theme/rowheights.h"
#include "theme/slicebudget.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

// The pending permission prompts of a view: one row per prompt, in the
// store's order, every one of them. Rows are keyed by request (KeyedRows):
// a prompt that stays keeps its row, a new one costs one row and one
// insertion. The rows of a burst are built a slice at a time, oldest first
// (SliceBudget): sync() says when some are still to come, and the view syncs
// again on the next turn of the event loop.
//
// The column places its rows itself, one below the other, each as wide as
// the column and as tall as it asks for at that width, so that a turn costs
// what changed rather than what is listed: a row is measured again only when
// it changed or the width did (RowHeights), and moved only when its place
// changed. A row that did not move is neither moved nor resized, so it stays
// armed.
//
// The column keeps the keyboard and the view with the user:
// - the rows stand in the Tab order where they stand on screen, after the
//   Tab stop that comes before the column;
// - an answer that disables the focused button hands the focus on at once,
//   as below (Qt would pass it on to the next prompt's answer);
// - when the row the user was at (the focus in it, or answered here) leaves,
//   the focus goes to the row that takes its place, as a whole (else the
//   row before it, else the next Tab stop after the column), and when that
//   row's top was above the view, the view goes up to where it began, where
//   the next row now stands;
// - a click on an answer moves the focus to no row (unless the row asks for
//   click focus itself): the focus stays where it was, or, when it was in
//   the answered row, goes straight on as above.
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
        if (const QList<QWidget *> users = userRows(); !users.isEmpty()) {
            QSet<const QWidget *> staying;
            staying.reserve(requests.size());
            for (const PermissionRequest &request : requests)
                staying.insert(rows.value(request.id));
            for (QWidget *leaving : users) {
                if (!staying.contains(leaving))
                    handOver(leaving, staying);
            }
        }
        m_made.clear();
        const QList<Row *> ordered = KeyedRows::sync(
            static_cast<QBoxLayout *>(nullptr), rows, requests,
            [](const PermissionRequest &request) { return request.id; },
            [&](const PermissionRequest &request) -> Row * {
                if (!slice.allows())
                    return nullptr;
                Row *row = make(request);
                adopt(row);
                return row;
            },
            same, update);
        setRows(QList<QWidget *>(ordered.begin(), ordered.end()));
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

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Takes a row just made into the column: shown below the others,
    // laid out and measured at the column's width, all within its slice.
    void adopt(QWidget *row);
    // The rows from now on: those gone are measured no more.
    void setRows(const QList<QWidget *> &rows);
    // Puts each row where it belongs at the column's width, moving only
    // those whose place changed, and tells the parent when the column's
    // size may have changed.
    void placeRows();
    // The rows' height at width, the spacing between them.
    int columnHeight(int width) const;
    // The widest of the rows' sizes as last measured (their hint, their least).
    int widest(QSize (RowHeights::*size)(const QWidget *) const) const;
    // The row answered here, if still listed, and the row holding the focus.
    QList<QWidget *> userRows() const;
    QWidget *rowOf(QWidget *widget) const;
    void handOver(QWidget *leaving, const QSet<const QWidget *> &staying);
    // The focus in the leaving row goes to the row that takes its place (as
    // a whole), else the row before it, else the next Tab stop after the column.
    void passFocus(QWidget *leaving, const QSet<const QWidget *> &staying);
    void keepInView(QWidget *leaving);
    void placeInTabOrder();
    QWidget *tabStopBefore() const;
    QWidget *tabStopAfter(QWidget *row) const;

    const int m_spacing;
    // Measuring is not a change of the column: kept apart from its state.
    mutable RowHeights m_heights;
    QList<QWidget *> m_rows;
    QList<QWidget *> m_made;
    // Where the rows end (the next row made goes there until placed).
    int m_bottom = 0;
    QPointer<QWidget> m_answered;
    // Whether the focus came to a row (as a whole) by the keyboard.
    bool m_rowFocusByKey = false;
};
