#pragma once

#include <QLayout>
#include <QList>

// Lays its widgets out side by side in columns of one width, whatever each
// one asks for, each at the top of its column at the height it needs there.
// Where the equal share is narrower than an item's minimum, that item keeps
// its minimum and the others share the rest.
class EqualColumns : public QLayout
{
public:
    explicit EqualColumns(QWidget *parent = nullptr);
    ~EqualColumns() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;

private:
    // The columns' widths when the row is width wide.
    QList<int> columnWidths(int width) const;
    // The row's size from its items' sizes: each column as wide as the widest
    // item asks for, or (sum) as wide as its own item asks for.
    QSize spread(QSize (QLayoutItem::*size)() const, bool sum) const;

    QList<QLayoutItem *> m_items;
};
