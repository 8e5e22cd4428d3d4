#pragma once

#include <QWidget>

class QBoxLayout;

// Two cards side by side, each keeping its own height, both aligned at the
// top: the right one at a fixed width, the left one taking the rest. Where
// the left card cannot shrink that far (a narrow window), the row wraps and
// the right card goes below the left one.
class CardRow : public QWidget
{
    Q_OBJECT
public:
    CardRow(QWidget *left, QWidget *right, int rightWidth, QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_left;
    int m_rightWidth;
    QBoxLayout *m_layout;
};
