#pragma once

#include "platform/processentry.h"

#include <QHash>
#include <QList>

// Where the process scanner gets its facts from. The system implementation
// reads /proc; tests hand the scanner a fake.
class ProcessSource
{
public:
    virtual ~ProcessSource() = default;

    // The process table in ascending pid order. Processes that vanish while
    // they are read are left out.
    virtual QList<ProcessEntry> processes() const = 0;

    // Working directory of each process that still exists and can be read.
    virtual QHash<qint32, QString> workingDirectories(const QList<qint32> &pids) const = 0;

    // The listening TCP sockets (IPv4 and IPv6) with a port of at least
    // lowestPort held by the given processes, in the order of `pids`. A process
    // listening on one port over both protocols appears once per socket.
    virtual QList<TcpListener> listeningSockets(const QList<qint32> &pids, int lowestPort) const = 0;

    // The reader of this machine's /proc.
    static const ProcessSource &system();
};
