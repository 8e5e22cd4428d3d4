#pragma once

#include <QLayout>
#include <QList>

// Lays its widgets out side by side in columns of one width, whatever each
// one asks for, each at the top of its column at the height it needs there.
// The row is as narrow as its widest minimum allows in every column.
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
    // The width of one column when the row is width wide.
    int columnWidth(int width) const;
    // Each column's width is the widest of what the items ask for.
    QSize spread(QSize (QLayoutItem::*size)() const) const;

    QList<QLayoutItem *> m_items;
};
