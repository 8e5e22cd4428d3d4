#pragma once

#include <QScrollArea>

class QVBoxLayout;

// The scrolling area of a notch tab. Its items stack 8 px apart, centred,
// with 2 px above and below; it is as tall as they are, at least 40 and at
// most 380 px (60 until they are first measured), and follows them as they
// grow and shrink. It scrolls by wheel and touchpad, without scroll bars.
class NotchScroll : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int kMinimumHeight = 40;
    static constexpr int kMaximumHeight = 380;
    static constexpr int kInitialHeight = 60;

    explicit NotchScroll(QWidget *parent = nullptr);

    // The tab's items go here.
    QVBoxLayout *content() const { return m_content; }
    void addWidget(QWidget *item);
    // The items' height with the padding, as last measured (none yet: -1).
    int measuredHeight() const { return m_measured; }
    // A measured content height held to the allowed range.
    static int heightFor(int contentHeight);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void measure();

    QWidget *m_body;
    QVBoxLayout *m_content;
    int m_measured = -1;
};
