#pragma once

#include "core/devserver.h"

#include <QWidget>

class ElidedLabel;
class NotchIconButton;

// One dev server in the servers tab: its port and framework over its working
// folder, its uptime, and the browser, folder and stop buttons, over a faint
// divider. The row keeps its server; the buttons hand it on. A later scan of
// the same process and port updates the row in place.
class ServerRow : public QWidget
{
    Q_OBJECT
public:
    ServerRow(const DevServer &server, const QString &home, QWidget *parent = nullptr);

    const DevServer &server() const { return m_server; }
    void setServer(const DevServer &server);

signals:
    void openRequested(const DevServer &server);
    void revealRequested(const DevServer &server);
    void stopRequested(const DevServer &server);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DevServer m_server;
    QString m_home;
    ElidedLabel *m_port;
    ElidedLabel *m_framework;
    ElidedLabel *m_folder;
    ElidedLabel *m_uptime;
    NotchIconButton *m_stop;
    NotchIconButton *m_open = nullptr;
    NotchIconButton *m_reveal = nullptr;
};
