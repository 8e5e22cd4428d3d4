#pragma once

#include "core/agentsession.h"
#include "core/hiddencharacters.h"
#include "core/permissiondecision.h"
#include "core/permissionrequest.h"

#include "notch/notchcard.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QWidget>

#include <functional>
#include <memory>

class AppStore;
class CommandPreview;
class ArmingGuard;
class DesktopActions;
class ElidedLabel;
class ErrorLine;
class LongTextView;
class QLabel;

// One of the card's three answers: a capsule in the answer's colour with its
// title and, while the card owns the keyboard shortcuts, the key's hint. A
// Tab stop; screen readers get the key as its shortcut while it acts.
class PermissionAnswerButton : public QAbstractButton
{
    Q_OBJECT
public:
    PermissionAnswerButton(const QString &title, const QKeySequence &key, const QColor &color,
                           QWidget *parent = nullptr);

    QKeySequence key() const { return m_key; }
    // The key as the platform writes it ("Ctrl+Y"), or empty while hidden.
    QString hint() const;
    void setHintShown(bool shown);
    // What a press through the accessibility bus asks before it clicks.
    void setMayPress(std::function<bool()> mayPress) { m_mayPress = std::move(mayPress); }
    bool mayPress() const { return !m_mayPress || m_mayPress(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QKeySequence m_key;
    QColor m_color;
    bool m_hintShown = false;
    std::function<bool()> m_mayPress;
};

// The card of one pending permission prompt: who asks, for which tool, the
// whole text the answer applies to, and Deny, Always allow and Allow. The
// card answers its request once; a second click, or a click after the prompt
// was answered elsewhere, sends nothing; until it has been in sight where it
// is for its arming time (it arrived, came into view or moved), its answers
// show dimmed and take nothing. It counts as in view only while its header
// and its command's box are (a card taller than the list: its header and
// the command's first lines). The keyboard shortcuts are not the card's
// own: the sessions tab hands them to one card at a time.
class PermissionCard : public NotchCard
{
    Q_OBJECT
public:
    PermissionCard(const PermissionRequest &request, AppStore &store, DesktopActions &desktop,
                   QWidget *parent = nullptr);

    const PermissionRequest &request() const { return m_request; }
    bool isAnswered() const { return m_answered; }

    // Answers through the store, the first time only.
    void answer(PermissionDecision decision);
    // Whether the card has been in sight, where it is, for its arming time.
    bool mayAnswer();
    // Brings a running terminal forward, else starts one; when neither
    // works it beeps and a line under the button says why.
    void openTerminal();

    // The session's title may arrive after the prompt.
    void updateLabel(const QList<AgentSession> &sessions);
    void setShortcutHintsShown(bool shown);

    PermissionAnswerButton *answerButton(PermissionDecision decision) const;
    QAbstractButton *terminalButton() const { return m_terminal; }
    ErrorLine *failureLine() const { return m_failure; }
    ArmingGuard *armingGuard() const { return m_guard; }
    QAbstractButton *showAllButton() const { return m_showAll; }
    ElidedLabel *textLabel() const { return m_text; }
    // The whole request as the card shows it, hidden characters marked.
    QString wholeText() const { return m_whole; }
    LongTextView *longView() const { return m_longView; }
    QLabel *lengthNote() const { return m_length; }
    QString label() const;
    // The part of the card that must lie wholly in view for it to count as
    // shown, in the card's coordinates.
    QRect mustShow() const;

    static QKeySequence keyFor(PermissionDecision decision);
    static QKeySequence terminalKey();

signals:
    void answered(PermissionDecision decision);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateShowAll();
    // The height of the list that shows the card (none: 0).
    int viewHeight() const;
    void toggleLongView();
    bool isExpanded() const;

    PermissionRequest m_request;
    AppStore &m_store;
    DesktopActions &m_desktop;
    bool m_answered = false;
    QString m_whole;        // what the box holds: the text's head with its marks
    HiddenCharacters::Spans m_wholeMarks;
    QString m_full;         // the whole text, kept only when longer than the head
    bool m_long = false;
    QLabel *m_length = nullptr;
    std::shared_ptr<const CommandPreview> m_preview; // the short form and what it leaves out
    LongTextView *m_longView = nullptr;
    ElidedLabel *m_label;
    ElidedLabel *m_text;
    QWidget *m_box;
    QAbstractButton *m_showAll;
    PermissionAnswerButton *m_deny;
    PermissionAnswerButton *m_always;
    PermissionAnswerButton *m_allow;
    QAbstractButton *m_terminal;
    ErrorLine *m_failure;
    ArmingGuard *m_guard;
};
