#pragma once

#include <QString>

// One row of the process table, in the shape the scanner above works with.
struct ProcessEntry
{
    qint32 pid = 0;
    QString etime; // elapsed time as ps prints it: [[dd-]hh:]mm:ss
    QString comm;  // the executable's path (argv[0] when the executable cannot be read)
    QString args;  // the full command line, arguments joined by spaces; empty for kernel threads
    QString tty;   // controlling terminal such as "pts/3"; "??" when there is none

    bool operator==(const ProcessEntry &) const = default;
};

// A process that holds a listening TCP socket.
struct TcpListener
{
    qint32 pid = 0;
    QString command; // the kernel's short command name of the process
    int port = 0;

    bool operator==(const TcpListener &) const = default;
};
