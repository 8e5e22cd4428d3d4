#pragma once

#include "core/devserver.h"
#include "theme/titledcard.h"

class ElidedLabel;
class QLabel;

// One dev server on the servers page: its framework and uptime in the title
// row, the port large beside the process name, the working folder, and the
// Open, Folder and Stop buttons. The buttons hand on the card's server; a
// later scan of the same process and port updates the card in place.
class ServerCard : public TitledCard
{
    Q_OBJECT
public:
    ServerCard(const DevServer &server, const QString &home, QWidget *parent = nullptr);

    const DevServer &server() const { return m_server; }
    void setServer(const DevServer &server);

signals:
    void openRequested(const DevServer &server);
    void revealRequested(const DevServer &server);
    void stopRequested(const DevServer &server);

private:
    DevServer m_server;
    QString m_home;
    QLabel *m_port;
    ElidedLabel *m_process;
    ElidedLabel *m_folder;
    QWidget *m_open = nullptr;
    QWidget *m_reveal = nullptr;
    QWidget *m_stop = nullptr;
};
