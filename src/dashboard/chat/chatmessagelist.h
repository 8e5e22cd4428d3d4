#pragma once

#include "core/chatentry.h"

#include <QList>
#include <QScrollArea>

#include <functional>

class DesktopActions;
class QLabel;
class QTimer;
class ChatText;
class QVBoxLayout;
class Spinner;

// The messages of a conversation, oldest at the top: the bubbles of the newest
// entries, the live output of a running reply below them, and a progress
// indicator while the first read runs. Bubbles are made a few at a time,
// newest first, so no event-loop turn stalls a frame; none are made while the
// list is hidden. The view keeps its distance from the end of the
// conversation while bubbles are added above it, until the user scrolls.
// Screen readers meet the messages in reading order, each named with its
// speaker; from the list ("Conversation") Down reaches the first message and
// Up the last, and Up and Down go from message to message (Home and End to
// the first and last). Tab from a message visits its links, then goes on
// past the conversation; Shift+Tab goes back through them to the header.
// The live answer is read with its speaker, as the messages are.
class ChatMessageList : public QScrollArea
{
    Q_OBJECT
public:
    explicit ChatMessageList(DesktopActions &desktop, QWidget *parent = nullptr);

    // Shows the newest SessionsFigures::kShownEntries of entries; the bubbles
    // of entries still shown are kept. toEnd scrolls to the end.
    void setEntries(const QList<ChatEntry> &entries, bool toEnd);
    void setProgressShown(bool shown);
    // The live reply row with its text, and a spinner while busy.
    void showLive(const QString &text, bool busy);
    void hideLive();
    // The name answers are read with ("Claude", "Codex").
    void setAgentName(const QString &name) { m_agentName = name; }
    // The messages made so far, oldest first, as the arrow keys visit them.
    QList<QWidget *> messages() const;
    // Where Tab goes from a message, after its links (the reply field), and
    // where Shift+Tab goes from it (the header's last button), asked each time.
    void setTabNeighbours(std::function<QWidget *()> after, std::function<QWidget *()> before);

    QWidget *content() const { return m_messages; }
    QLabel *liveText() const { return m_liveText; }
    bool liveRowShown() const;
    bool progressShown() const;
    // Whether older bubbles are still being made.
    bool buildingBubbles() const { return m_nextToBuild >= 0; }

signals:
    // After the last bubble of the shown entries has been made.
    void bubblesBuilt();
    // The first bubble is in view or near it: older entries would be read now.
    void wantsOlder();
    // A link was followed: why it did not open, or empty when it did.
    void told(const QString &why);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildSlice();
    void scrollToEnd();
    void moveView(int value);
    void checkNearTop();
    void checkNearTopOnceBuilt();
    // Moves the focus by a key from the message at index (-1: the list itself); true when it moved.
    bool stepFocus(int key, qsizetype index);
    // Scrolls the link that holds the keyboard in a text into view.
    void showFocusedLink(ChatText *text);

    DesktopActions &m_desktop;
    QString m_agentName = QStringLiteral("Claude");
    QWidget *m_messages;
    QVBoxLayout *m_column;
    QWidget *m_progress;
    QWidget *m_liveRow;
    Spinner *m_liveSpinner;
    QLabel *m_liveText;
    struct Bubble
    {
        ChatEntry entry;
        QWidget *widget = nullptr; // made later, newest first
    };
    QList<Bubble> m_bubbles; // of the shown entries, oldest first
    qsizetype m_nextToBuild = -1; // the newest entry without a widget yet
    QTimer *m_buildTimer;
    int m_fromBottom = 0; // how far the view is above the end of the conversation
    bool m_keepFromBottom = false; // from new entries until the user scrolls
    bool m_movingView = false;
    std::function<QWidget *()> m_after;
    std::function<QWidget *()> m_before;
};
