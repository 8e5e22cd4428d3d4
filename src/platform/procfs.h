#pragma once

#include "platform/processsource.h"

#include <QByteArrayView>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>

#include <map>
#include <optional>
#include <utility>

// Reads the process table, working directories and listening sockets from a
// procfs tree. The root is a parameter so parsing can be checked against a
// copied tree; the system instance reads /proc.
class ProcFs : public ProcessSource
{
public:
    explicit ProcFs(QString root = QStringLiteral("/proc"));

    // One reader keeps what it read of each process: a process it has seen
    // before (the same pid on the same /proc entry) is not read again, except
    // where a change matters and may go unseen: while it is young (it may still
    // exec), while it holds a listening socket, and when it has become another
    // program by exec. For that, a process on a terminal has its command line
    // compared (an agent started there by exec is found even under the same
    // interpreter), and any other the target of its `exe` link, else its short
    // name: one cheap read each, which misses only an exec of the very same
    // program without a terminal.
    QList<ProcessEntry> processes() const override;
    QHash<qint32, QString> workingDirectories(const QList<qint32> &pids) const override;
    QList<TcpListener> listeningSockets(const QList<qint32> &pids, int lowestPort) const override;

    // The parts of /proc/PID/stat the table needs.
    struct Stat
    {
        QByteArray name;     // the short command name between the parentheses
        quint32 ttyNr = 0;   // device number of the controlling terminal, 0 for none
        quint64 startTicks = 0; // start time in clock ticks after boot
        bool kernelThread = false;
    };
    static std::optional<Stat> parseStat(QByteArrayView text);

    // "pts/3", "tty2", "ttyS0"; "??" for no terminal.
    static QString ttyName(quint32 ttyNr);

    // ps's elapsed-time form: mm:ss, hh:mm:ss or dd-hh:mm:ss.
    static QString formatElapsed(qint64 seconds);

    // Socket inodes and ports of the listening sockets in a /proc/net/tcp or
    // tcp6 table whose port is at least lowestPort. Malformed lines are skipped.
    static QList<std::pair<quint64, int>> parseListeningSockets(QByteArrayView table, int lowestPort);

    // A process read before its this many seconds may still become another program.
    static constexpr double kSettledSeconds = 10;

private:
    struct Known
    {
        quint64 inode = 0;       // of its /proc entry: a new process under a reused pid gets a new one
        quint64 startTicks = 0;
        bool settled = false;    // read after kSettledSeconds, or a kernel thread
        bool kernelThread = false;
        QByteArray name;         // the short name of its stat
        QByteArray exe;          // the target of its exe link; empty when it cannot be read
        ProcessEntry entry;      // all but the elapsed time
    };
    std::optional<Known> read(qint32 pid, double uptime, long ticksPerSecond) const;
    // Whether a process read before still runs the program it ran then.
    bool sameProgram(qint32 pid, const Known &before, QByteArray &scratch) const;

    struct SocketHolder
    {
        qint32 pid = 0;
        int fd = 0;
        quint64 inode = 0;
    };
    struct HolderCache
    {
        std::map<quint64, int> inodes; // listening socket inode → port
        int lowestPort = -1;
        QSet<qint32> walked;
        QList<SocketHolder> holders;
    };

    std::map<quint64, int> listeningInodes(int lowestPort) const;
    QList<SocketHolder> socketsHeldBy(qint32 pid, const std::map<quint64, int> &portOfInode) const;
    bool stillHolds(const SocketHolder &holder) const;

    QByteArray m_root;
    mutable QMutex m_cacheMutex;
    mutable HolderCache m_cache;
    mutable QMutex m_tableMutex;
    mutable QHash<qint32, Known> m_known;
};
