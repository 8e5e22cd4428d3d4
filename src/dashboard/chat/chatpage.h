#pragma once

#include "core/agentsession.h"
#include "core/chatentry.h"
#include "dashboard/pageframe.h"

#include <QList>

#include <optional>

class AppStore;
class ChatComposer;
class ChatMessageList;
class ChatSidebar;
class ColourDot;
class DesktopActions;
class ElidedLabel;
class EmptyHint;
class ErrorLine;
class QLabel;
class QStackedLayout;
class StatusPill;
class StyledButton;

// The dashboard's chat: Claude Code and Codex sessions on the left, the
// selected conversation on the right, read from the end of its transcript on
// the index thread (further back as the user scrolls up), with the live output
// of a headless reply and a composer to send one. The transcript is read again
// only when the index saw it change, and never while the page is hidden.
class ChatPage : public PageFrame
{
    Q_OBJECT
public:
    ChatPage(AppStore &store, DesktopActions &desktop, QWidget *parent = nullptr);
    ~ChatPage() override;

    // The newest entries read first, and how many more each read further back asks for.
    static constexpr qsizetype kFirstEntries = 50;

    // Page state: the newest entries of the conversation read so far.
    const QList<ChatEntry> &entries() const { return m_entries; }
    bool loading() const { return m_loading; }
    // The transcript holds entries older than those read.
    bool olderEntries() const { return m_older; }
    QString draft() const;
    void setDraft(const QString &text);

    // Reads the selected conversation now; only the newest read's result is applied.
    void load();
    // Sends the draft as a reply to the selected session.
    void send();

    ChatSidebar *sidebar() const { return m_sidebar; }
    ChatComposer *composer() const { return m_composer; }
    // The reply field (the list of sessions while none is open).
    QWidget *firstFocus() const override;
    QWidget *messageList() const;
    QLabel *liveText() const;
    ElidedLabel *projectLabel() const { return m_project; }
    ElidedLabel *titleLabel() const { return m_title; }
    StatusPill *statusPill() const { return m_status; }
    StyledButton *folderButton() const { return m_folder; }
    StyledButton *resumeButton() const { return m_resume; }
    // Why the folder, a terminal or a link did not open, as the line under
    // the header says it; empty while it shows nothing.
    QString failure() const;
    ErrorLine *failureLine() const { return m_failure; }
    bool liveRowShown() const;
    bool spinnerShown() const;
    bool showsEmptyHint() const;
    // Whether older bubbles are still being made (a few each event-loop turn, newest first).
    bool buildingBubbles() const;

signals:
    // After a read has been applied (tests and benchmarks).
    void entriesLoaded();
    // After the last bubble of the shown entries has been made.
    void bubblesBuilt();

private:
    // What a read of the selected conversation depends on.
    struct Source
    {
        QString sessionId;
        QString path;
        qint64 fileSize = 0;
        double fileTime = 0;
        bool operator==(const Source &) const = default;
    };

    void selectFirstWhenNone();
    void refresh() override;
    std::optional<Source> selectedSource() const;
    void readOlder();
    void read(const Source &source, AgentKind agent);
    void showEntries(bool toEnd);
    void refreshLive();
    void replyStarted(const QString &sessionId, const QString &text);
    // Shows why an act failed, or clears the line when it worked (why empty).
    void tell(const QString &why);
    QWidget *buildConversation();

    AppStore &m_store;
    DesktopActions &m_desktop;
    QList<ChatEntry> m_entries;
    bool m_loading = false;
    bool m_older = false;
    std::optional<QString> m_replying; // the shown session while its reply ran
    qsizetype m_wanted = kFirstEntries;
    quint64 m_loadSerial = 0;
    std::optional<Source> m_loaded; // what the entries were read from
    qint64 m_seenVersion = -1;      // the store's transcript version at the last refresh
    std::optional<AgentSession> m_shown;

    ChatSidebar *m_sidebar;
    QStackedLayout *m_stack;
    EmptyHint *m_emptyHint;
    QWidget *m_conversation;
    ColourDot *m_dot;
    ElidedLabel *m_project;
    ElidedLabel *m_title;
    StatusPill *m_status;
    StyledButton *m_folder;
    StyledButton *m_resume;
    ErrorLine *m_failure;
    ChatMessageList *m_messages;
    ChatComposer *m_composer;
};
