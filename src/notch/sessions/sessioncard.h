#pragma once

#include "core/agentsession.h"
#include "core/date.h"

#include "notch/notchcard.h"

class ActivityDots;
class AgentIcon;
class AppStore;
class DesktopActions;
class ElidedLabel;
class ErrorLine;
class QLabel;
class SymbolView;
class QAbstractButton;

// The card of one agent session in the notch: agent, title, age, branch,
// model, cost, changed lines, last prompt and message, and what it does now.
// Updated in place when the session changes; a click opens its chat (Claude
// Code and Codex), the terminal button opens a terminal in its folder, the
// context menu is the session menu.
class SessionCard : public NotchCard
{
    Q_OBJECT
public:
    SessionCard(const AgentSession &session, Date now, AppStore &store, DesktopActions &desktop,
                QWidget *parent = nullptr);

    const AgentSession &session() const { return m_session; }
    // Shows session as of now; the rows that did not change stay as they are.
    void setSession(const AgentSession &session, Date now);
    void setNow(Date now);

    QAbstractButton *terminalButton() const;
    // Why the folder or a terminal asked of this card did not open, as its
    // red line says; empty while the line shows nothing.
    QString failure() const;
    ErrorLine *failureLine() const { return m_failure; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void openTerminal();
    void tell(const QString &why);

    AgentSession m_session;
    AppStore &m_store;
    DesktopActions &m_desktop;
    bool m_pressed = false;
    bool m_filled = false;

    AgentIcon *m_icon;
    ElidedLabel *m_title;
    QLabel *m_age;
    QAbstractButton *m_terminal;
    ElidedLabel *m_place;
    ElidedLabel *m_model;
    QLabel *m_cost;
    QLabel *m_added;
    QLabel *m_removed;
    QWidget *m_promptRow;
    ElidedLabel *m_prompt;
    ElidedLabel *m_message;
    ElidedLabel *m_activity;
    ActivityDots *m_dots;
    QLabel *m_status;
    ErrorLine *m_failure;
};
