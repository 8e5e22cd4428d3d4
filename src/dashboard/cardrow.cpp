/*
 * Lays two widgets side by side or stacked, choosing anew on each resize from the left one's
 * minimum width and the right one's fixed width.
 */
#include "dashboard/cardrow.h"

#include <QBoxLayout>

#include <algorithm>

namespace {
// --- style
constexpr int kSpacing = 18;
}

CardRow::CardRow(QWidget *left, QWidget *right, int rightWidth, QWidget *parent)
    : QWidget(parent), m_left(left), m_rightWidth(rightWidth)
{
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    // The row's narrowest width is its own rule (minimumSizeHint), not the
    // side-by-side layout's.
    m_layout->setSizeConstraint(QLayout::SetNoConstraint);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(kSpacing);
    left->setMinimumWidth(0);
    right->setFixedWidth(rightWidth);
    m_layout->addWidget(left, 1, Qt::AlignTop);
    m_layout->addWidget(right, 0, Qt::AlignTop | Qt::AlignLeft);
}

QSize CardRow::minimumSizeHint() const
{
    // The wider of the two, not their sum: a parent may then shrink the row below its side-by-side
    // width, which is what lets it wrap.
    return {std::max(m_left->minimumSizeHint().width(), m_rightWidth), QWidget::minimumSizeHint().height()};
}

void CardRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // With a left minimum of 400 and a right width of 300, the row needs 400 + 18 + 300 = 718; at
    // 717 it stacks.
    const bool fits = width() >= m_left->minimumSizeHint().width() + kSpacing + m_rightWidth;
    const auto direction = fits ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_layout->direction() != direction)
        m_layout->setDirection(direction);
}
