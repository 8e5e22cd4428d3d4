#pragma once

#include <QPointer>
#include <QScrollArea>

class QVBoxLayout;

// The scrolling area of a notch tab. Its items stack 8 px apart, centred,
// with 2 px above and below; it is as tall as they are, at least 40 and at
// most 380 px (60 until they are first measured), and follows them as they
// grow and shrink. It scrolls by wheel and touchpad, without scroll bars.
// The focus coming into a card (any part of it) brings the whole card into
// view; a card taller than the view shows its top, or the focused part (also
// when the list reaches its laid-out height only later, on a busy machine).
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
    // Scrolls so that item (within the content) shows whole, or, taller than
    // the view, from its top, unless that hides focused (a part of it).
    // False when the list is too short yet to scroll that far.
    bool bringIntoView(QWidget *item, QWidget *focused = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Moves the focus without QScrollArea's own scrolling to it: the card
    // that takes it comes into view as a whole instead.
    bool focusNextPrevChild(bool next) override;

private:
    void measure();
    void followFocus(QWidget *now);
    void followAfterGrowth();

    QWidget *m_body;
    QVBoxLayout *m_content;
    int m_measured = -1;
    // The focused item the scroll could not reach yet, and where it stopped.
    QPointer<QWidget> m_heldShortOf;
    int m_heldAtValue = 0;
    bool m_followQueued = false;
};
