#pragma once

#include <QHostAddress>
#include <QTcpServer>

// A loopback port that nothing listens on now, chosen by the system (a bind
// to port 0). Every listener a test starts takes one of its own: suites run
// side by side, and a developer's own app holds the usual hook port.
inline quint16 freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}
