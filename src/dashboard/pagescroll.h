#pragma once

#include <QScrollArea>

class QVBoxLayout;

// The scrolling frame of a dashboard page: one column, 30 px from every edge
// of the scrolled area and 26 px between children, left-aligned. The margins
// scroll with the content.
class PageScroll : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int margin = 30;
    static constexpr int spacing = 26;

    explicit PageScroll(QWidget *parent = nullptr);

    // Appends a child below the last one. With no alignment it takes the
    // column's full width; Qt::AlignLeft keeps it at its own width.
    void addWidget(QWidget *child, Qt::Alignment alignment = {});
    QWidget *content() const { return widget(); }
    // The vertical scroll bar keeps its room when there is nothing to scroll
    // (showing nothing there), so the page's width never changes with its height.
    void keepScrollBarRoom();

private:
    QVBoxLayout *m_column;
};
