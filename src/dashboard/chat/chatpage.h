#pragma once

#include "core/agentsession.h"
#include "core/chatentry.h"

#include <QList>
#include <QWidget>

#include <optional>

class AppStore;
class ChatComposer;
class ChatSidebar;
class VisibleRefresh;
class ColourDot;
class DesktopActions;
class EmptyHint;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QTimer;
class QVBoxLayout;
class Spinner;
class StatusPill;
class StyledButton;

// The dashboard's chat: Claude Code and Codex sessions on the left, the
// selected conversation on the right, read from its transcript on the index
// thread, with the live output of a headless reply and a composer to send one.
class ChatPage : public QWidget
{
    Q_OBJECT
public:
    ChatPage(AppStore &store, DesktopActions &desktop, QWidget *parent = nullptr);
    ~ChatPage() override;

    // Page state.
    const QList<ChatEntry> &entries() const { return m_entries; }
    bool loading() const { return m_loading; }
    QString draft() const;
    void setDraft(const QString &text);

    // Reads the selected conversation; only the newest read's result is applied.
    void load();
    // Sends the draft as a reply to the selected session.
    void send();

    ChatSidebar *sidebar() const { return m_sidebar; }
    ChatComposer *composer() const { return m_composer; }
    QWidget *messageList() const { return m_messages; }
    QLabel *liveText() const { return m_liveText; }
    bool liveRowShown() const;
    bool spinnerShown() const;
    bool showsEmptyHint() const;
    // Whether older bubbles are still being made (a few each event-loop turn, newest first).
    bool buildingBubbles() const { return m_nextToBuild >= 0; }
    StyledButton *resumeButton() const { return m_resume; }

signals:
    // After a read has been applied (tests and benchmarks).
    void entriesLoaded();
    // After the last bubble of the shown entries has been made.
    void bubblesBuilt();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void selectFirstWhenNone();
    void refresh();
    void scheduleLoad();
    void rebuildMessages();
    void buildSlice();
    void refreshLive();
    void scrollToBottom();
    void moveView(int value);
    QWidget *buildConversation();

    AppStore &m_store;
    DesktopActions &m_desktop;
    QList<ChatEntry> m_entries;
    bool m_loading = false;
    quint64 m_loadSerial = 0;
    bool m_loadQueued = false;
    VisibleRefresh *m_refresh;
    qsizetype m_shownCount = -1;
    std::optional<AgentSession> m_shown;

    ChatSidebar *m_sidebar;
    QStackedLayout *m_stack;
    EmptyHint *m_emptyHint;
    QWidget *m_conversation;
    ColourDot *m_dot;
    QLabel *m_project;
    QLabel *m_title;
    StatusPill *m_status;
    StyledButton *m_folder;
    StyledButton *m_resume;
    QScrollArea *m_scroll;
    QWidget *m_messages;
    QVBoxLayout *m_messageColumn;
    QWidget *m_progress;
    struct Bubble
    {
        ChatEntry entry;
        QWidget *widget = nullptr; // made later, newest first
    };
    QList<Bubble> m_bubbles; // of the shown entries, oldest first
    qsizetype m_nextToBuild = -1; // the newest entry without a widget yet
    QTimer *m_buildTimer;
    int m_fromBottom = 0; // how far the view is above the end of the conversation
    bool m_keepFromBottom = false; // from a new conversation until the user scrolls
    bool m_movingView = false;
    QWidget *m_liveRow;
    Spinner *m_liveSpinner;
    QLabel *m_liveText;
    ChatComposer *m_composer;
};
