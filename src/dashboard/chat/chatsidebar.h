#pragma once

#include "core/agentsession.h"

#include <QHash>
#include <QWidget>

class AppStore;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// One session in the chat's list: the agent's dot, the title, "Working" when
// it works, and the project with the model under it. Painted, plain text.
class ChatSessionRow : public QWidget
{
    Q_OBJECT
public:
    explicit ChatSessionRow(QWidget *parent = nullptr);
    void setSession(const AgentSession &session, bool selected);
    const AgentSession &session() const { return m_session; }
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

signals:
    void clicked(const QString &sessionId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    AgentSession m_session;
    bool m_selected = false;
    // The two lines as drawn before eliding, made with the session.
    QString m_titleLine;
    QString m_secondLine;
};

// The chat page's left column: "SESSIONS" with the count of working ones and
// the rows of the listed sessions, reused by id.
class ChatSidebar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 300;

    explicit ChatSidebar(AppStore &store, QWidget *parent = nullptr);

    // Shows these sessions (store indexes) in order.
    void setList(const QList<AgentSession> &sessions, const QList<int> &rows, const std::optional<QString> &selected);
    QString activeText() const;
    QList<ChatSessionRow *> rows() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppStore &m_store;
    QLabel *m_active;
    QScrollArea *m_scroll;
    QVBoxLayout *m_column;
    QVBoxLayout *m_rowList; // the rows alone, in m_column
    QHash<QString, ChatSessionRow *> m_rows;
    QList<ChatSessionRow *> m_order;
};
