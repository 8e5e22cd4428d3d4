#pragma once

#include "core/agentsession.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QWidget>

class ColourDot;
class QLabel;

// The draft field: one line that grows to six and scrolls beyond; Return
// submits, Shift+Return breaks the line.
class DraftEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    static constexpr int kMaxLines = 6;
    explicit DraftEdit(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void submitted();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fitHeight();
};

// The round dark send button: an arrow, or a stop square while a reply runs.
class SendButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kSide = 30;
    explicit SendButton(QWidget *parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_busy = false;
};

// The card at the bottom of a conversation: the draft and a footer with the
// agent's dot, the model, the headless caption and the send button.
class ChatComposer : public QWidget
{
    Q_OBJECT
public:
    explicit ChatComposer(QWidget *parent = nullptr);

    void setSession(const AgentSession &session, bool busy);
    DraftEdit *edit() const { return m_edit; }
    SendButton *sendButton() const { return m_send; }
    QLabel *modelLabel() const { return m_model; }
    QLabel *caption() const { return m_caption; }
    QString draft() const;
    void setDraft(const QString &text);

signals:
    void sendRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateSendEnabled();

    DraftEdit *m_edit;
    ColourDot *m_dot;
    QLabel *m_model;
    QLabel *m_caption;
    SendButton *m_send;
    bool m_busy = false;
};
