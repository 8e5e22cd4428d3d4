#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// Lays its items out in as many columns of at least a minimum width as fit,
// sharing the width equally, with the same spacing between columns and rows;
// the items of a row take the height of the row's tallest. Its height follows
// its width. An item's own width does not widen the grid.
class AdaptiveGrid : public QWidget
{
    Q_OBJECT
public:
    AdaptiveGrid(int minimumColumnWidth, int spacing, QWidget *parent = nullptr);

    // The items in order; the grid becomes their parent and shows them.
    // Widgets of an earlier list that are not in this one are left alone.
    void setItems(const QList<QWidget *> &items);
    // Columns at the current width.
    int columns() const { return columnsFor(width()); }
    // At least one.
    int columnsFor(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<QWidget *> liveItems() const;
    // Places the items for width (when place) and returns the height they take.
    int arrange(int width, bool place) const;

    int m_minimumColumnWidth;
    int m_spacing;
    QList<QPointer<QWidget>> m_items;
};
