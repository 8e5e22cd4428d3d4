#pragma once

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>

class QAbstractScrollArea;

// A column of equally tall rows, one per item, of which only those in sight
// of the enclosing scroll area (and a few beyond) exist as widgets. It is as
// tall as all rows together, so the page scrolls as if every row were there;
// scrolling builds the rows that come into sight and lets go of the others.
// Rows are keyed by their item's identity: a change of the items keeps the
// row of every unchanged item and only moves it.
class WindowedRows : public QWidget
{
    Q_OBJECT
public:
    struct Source
    {
        std::function<qsizetype()> count;
        std::function<QUuid(qsizetype)> key;
        std::function<QWidget *(qsizetype, QWidget *parent)> make;
        // Whether a row still shows the item at that index.
        std::function<bool(QWidget *, qsizetype)> same;
    };

    explicit WindowedRows(Source source, QWidget *parent = nullptr);

    // The items changed: rows follow them.
    void refresh();
    // The rows that exist now (for tests), keyed by item.
    const QHash<QUuid, QWidget *> &rows() const { return m_rows; }
    int rowHeight() const { return m_rowHeight; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *makeRow(qsizetype i);
    void attach();
    void place();

    Source m_source;
    QHash<QUuid, QWidget *> m_rows;
    QPointer<QAbstractScrollArea> m_scroll;
    int m_rowHeight = 0;
    qsizetype m_count = 0;
    bool m_placing = false;
};
