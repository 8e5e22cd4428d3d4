#include "dashboard/pagescroll.h"

#include "theme/slimscrollbar.h"

#include <QScrollBar>
#include <QVBoxLayout>

PageScroll::PageScroll(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // Tab goes to the page's controls (and scrolls them into view), never to
    // the scroll area itself; keys the controls leave still scroll it.
    setFocusPolicy(Qt::NoFocus);
    // A page lays out inside the window down to its minimum size; should a
    // row still not fit, the page scrolls sideways rather than cut it off.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    makeSlim(verticalScrollBar());
    makeSlim(horizontalScrollBar());
    // The page panel behind paints the background.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);

    auto *content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(margin, margin, margin, margin);
    m_column->setSpacing(spacing);
    m_column->addStretch(1);
    setWidget(content);
    content->setAutoFillBackground(false); // setWidget() turns it on
}

void PageScroll::addWidget(QWidget *child, Qt::Alignment alignment)
{
    // Before the trailing stretch, which keeps short pages at the top.
    m_column->insertWidget(m_column->count() - 1, child, 0, alignment);
}

void PageScroll::keepScrollBarRoom()
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QScrollBar *bar = verticalScrollBar();
    const auto enable = [bar](int minimum, int maximum) { bar->setEnabled(maximum > minimum); };
    connect(bar, &QScrollBar::rangeChanged, bar, enable);
    enable(bar->minimum(), bar->maximum());
}
