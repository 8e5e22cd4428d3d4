#include "platform/procfs.h"

#include <QByteArray>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <unordered_map>

namespace {

// Reads a whole small file with plain system calls: the scan opens a few
// files per process every few seconds, so QFile's overhead would dominate.
bool readFile(const char *path, QByteArray &out, qsizetype limit = 1 << 20)
{
    out.clear();
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[4096];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        if (n == 0)
            break;
        out.append(buffer, qsizetype(n));
        if (out.size() >= limit)
            break;
    }
    ::close(fd);
    return ok;
}

bool readLink(const char *path, QByteArray &out)
{
    char buffer[4096];
    const ssize_t n = ::readlink(path, buffer, sizeof buffer);
    if (n <= 0 || size_t(n) >= sizeof buffer)
        return false;
    out = QByteArray(buffer, qsizetype(n));
    return true;
}

// An executable or directory that was removed while in use reads back with
// this suffix.
QByteArray withoutDeletedMark(QByteArray path)
{
    static const QByteArray mark = " (deleted)";
    if (path.endsWith(mark))
        path.chop(mark.size());
    return path;
}

template<class Int>
bool parseInt(QByteArrayView text, Int &value, int base = 10)
{
    if (text.isEmpty())
        return false;
    const char *end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value, base);
    return result.ec == std::errc() && result.ptr == end;
}

std::optional<qint32> pidFromName(const char *name)
{
    qint32 pid = 0;
    if (!parseInt(QByteArrayView(name, qsizetype(std::strlen(name))), pid) || pid <= 0)
        return std::nullopt;
    return pid;
}

double uptimeSeconds(const QByteArray &root)
{
    QByteArray text;
    if (!readFile((root + "/uptime").constData(), text))
        return 0;
    const qsizetype space = text.indexOf(' ');
    return text.left(space < 0 ? text.size() : space).toDouble();
}

} // namespace

ProcFs::ProcFs(QString root) : m_root(root.toLocal8Bit()) {}

const ProcessSource &ProcessSource::system()
{
    static const ProcFs instance;
    return instance;
}

std::optional<ProcFs::Stat> ProcFs::parseStat(QByteArrayView text)
{
    // "pid (name) state ppid pgrp session tty_nr ... starttime ...": the name
    // may itself hold spaces and parentheses, so the fields start after the
    // last closing parenthesis.
    const qsizetype open = text.indexOf('(');
    const qsizetype close = text.lastIndexOf(')');
    if (open < 0 || close < open)
        return std::nullopt;
    Stat stat;
    stat.name = text.sliced(open + 1, close - open - 1).toByteArray();
    QByteArrayView rest = text.sliced(close + 1);
    // Fields after the name, counted from 0: state(0) ppid pgrp session tty_nr(4) ... starttime(19).
    int index = 0;
    bool haveTty = false, haveStart = false;
    qsizetype pos = 0;
    while (pos < rest.size() && !(haveTty && haveStart)) {
        while (pos < rest.size() && rest[pos] == ' ')
            ++pos;
        qsizetype end = pos;
        while (end < rest.size() && rest[end] != ' ' && rest[end] != '\n')
            ++end;
        if (end == pos)
            break;
        const QByteArrayView field = rest.sliced(pos, end - pos);
        if (index == 4) {
            qint64 tty = 0;
            if (!parseInt(field, tty))
                return std::nullopt;
            stat.ttyNr = quint32(tty);
            haveTty = true;
        } else if (index == 19) {
            if (!parseInt(field, stat.startTicks))
                return std::nullopt;
            haveStart = true;
        }
        ++index;
        pos = end;
    }
    if (!haveTty || !haveStart)
        return std::nullopt;
    return stat;
}

QString ProcFs::ttyName(quint32 ttyNr)
{
    if (ttyNr == 0)
        return QStringLiteral("??");
    const unsigned major = ::major(ttyNr), minor = ::minor(ttyNr);
    if (major >= 136 && major <= 143)
        return QStringLiteral("pts/%1").arg((major - 136) * 256 + minor);
    if (major == 4 && minor < 64)
        return QStringLiteral("tty%1").arg(minor);
    if (major == 4)
        return QStringLiteral("ttyS%1").arg(minor - 64);
    return QStringLiteral("tty%1,%2").arg(major).arg(minor);
}

QString ProcFs::formatElapsed(qint64 seconds)
{
    if (seconds < 0)
        seconds = 0;
    const qint64 days = seconds / 86400, hours = seconds / 3600 % 24, minutes = seconds / 60 % 60,
                 secs = seconds % 60;
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (days > 0)
        return QStringLiteral("%1-%2:%3:%4").arg(days).arg(two(hours), two(minutes), two(secs));
    if (hours > 0)
        return QStringLiteral("%1:%2:%3").arg(two(hours), two(minutes), two(secs));
    return QStringLiteral("%1:%2").arg(two(minutes), two(secs));
}

QList<std::pair<quint64, int>> ProcFs::parseListeningSockets(QByteArrayView table, int lowestPort)
{
    // "  sl  local_address rem_address   st tx_queue:rx_queue tr:tm->when retrnsmt   uid  timeout inode"
    QList<std::pair<quint64, int>> sockets;
    qsizetype lineStart = 0;
    bool header = true;
    while (lineStart < table.size()) {
        qsizetype lineEnd = table.indexOf('\n', lineStart);
        if (lineEnd < 0)
            lineEnd = table.size();
        const QByteArrayView line = table.sliced(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        if (header) {
            header = false;
            continue;
        }
        QByteArrayView fields[10];
        int count = 0;
        qsizetype pos = 0;
        while (count < 10 && pos < line.size()) {
            while (pos < line.size() && line[pos] == ' ')
                ++pos;
            qsizetype end = pos;
            while (end < line.size() && line[end] != ' ')
                ++end;
            if (end > pos)
                fields[count++] = line.sliced(pos, end - pos);
            pos = end;
        }
        if (count < 10 || fields[3] != "0A") // 0A: TCP_LISTEN
            continue;
        const QByteArrayView local = fields[1];
        const qsizetype colon = local.lastIndexOf(':');
        int port = 0;
        quint64 inode = 0;
        if (colon < 0 || !parseInt(local.sliced(colon + 1), port, 16) || !parseInt(fields[9], inode))
            continue;
        if (inode == 0 || port < lowestPort || port > 65535)
            continue;
        sockets.append({inode, port});
    }
    return sockets;
}

QList<ProcessEntry> ProcFs::processes() const
{
    QList<ProcessEntry> table;
    DIR *dir = ::opendir(m_root.constData());
    if (!dir)
        return table;
    QList<qint32> pids;
    while (const dirent *entry = ::readdir(dir)) {
        if (const auto pid = pidFromName(entry->d_name))
            pids.append(*pid);
    }
    ::closedir(dir);
    std::sort(pids.begin(), pids.end());

    const double uptime = uptimeSeconds(m_root);
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    table.reserve(pids.size());
    QByteArray base, text, link;
    for (const qint32 pid : pids) {
        base = m_root + '/' + QByteArray::number(pid);
        // A process that ends while it is read simply drops out.
        if (!readFile((base + "/stat").constData(), text))
            continue;
        const auto stat = parseStat(text);
        if (!stat)
            continue;
        ProcessEntry proc;
        proc.pid = pid;
        proc.tty = ttyName(stat->ttyNr);
        const double started = ticksPerSecond > 0 ? double(stat->startTicks) / double(ticksPerSecond) : 0;
        proc.etime = formatElapsed(qint64(uptime - started));

        QByteArray cmdline;
        readFile((base + "/cmdline").constData(), cmdline, 256 * 1024);
        while (cmdline.endsWith('\0'))
            cmdline.chop(1);
        const qsizetype firstNul = cmdline.indexOf('\0');
        const QByteArray argv0 = firstNul < 0 ? cmdline : cmdline.left(firstNul);
        cmdline.replace('\0', ' ');
        proc.args = QString::fromUtf8(cmdline);

        if (readLink((base + "/exe").constData(), link))
            proc.comm = QString::fromUtf8(withoutDeletedMark(link));
        else if (!argv0.isEmpty())
            proc.comm = QString::fromUtf8(argv0);
        else
            proc.comm = QString::fromUtf8(stat->name);
        table.append(std::move(proc));
    }
    return table;
}

QHash<qint32, QString> ProcFs::workingDirectories(const QList<qint32> &pids) const
{
    QHash<qint32, QString> directories;
    QByteArray link;
    for (const qint32 pid : pids) {
        if (pid <= 0)
            continue;
        if (readLink((m_root + '/' + QByteArray::number(pid) + "/cwd").constData(), link))
            directories.insert(pid, QString::fromUtf8(withoutDeletedMark(link)));
    }
    return directories;
}

QList<TcpListener> ProcFs::listeningSockets(const QList<qint32> &pids, int lowestPort) const
{
    QList<TcpListener> listeners;
    std::unordered_map<quint64, int> portOfInode;
    QByteArray text;
    for (const char *table : {"/net/tcp", "/net/tcp6"}) {
        if (!readFile((m_root + table).constData(), text, 64 << 20))
            continue;
        for (const auto &[inode, port] : parseListeningSockets(text, lowestPort))
            portOfInode.emplace(inode, port);
    }
    if (portOfInode.empty())
        return listeners;

    // Find which processes hold those sockets: every open descriptor of a
    // socket reads back as "socket:[inode]".
    static constexpr QByteArrayView socketPrefix = "socket:[";
    QByteArray fdDir, link, path;
    for (const qint32 pid : pids) {
        if (pid <= 0)
            continue;
        fdDir = m_root + '/' + QByteArray::number(pid) + "/fd";
        DIR *dir = ::opendir(fdDir.constData());
        if (!dir)
            continue;
        QString command;
        bool haveCommand = false;
        while (const dirent *entry = ::readdir(dir)) {
            if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
                continue;
            path = fdDir + '/' + entry->d_name;
            if (!readLink(path.constData(), link) || !link.startsWith(socketPrefix) || !link.endsWith(']'))
                continue;
            quint64 inode = 0;
            if (!parseInt(QByteArrayView(link).sliced(socketPrefix.size(), link.size() - socketPrefix.size() - 1), inode))
                continue;
            const auto found = portOfInode.find(inode);
            if (found == portOfInode.end())
                continue;
            if (!haveCommand) {
                QByteArray name;
                if (readFile((m_root + '/' + QByteArray::number(pid) + "/comm").constData(), name))
                    command = QString::fromUtf8(name.trimmed());
                haveCommand = true;
            }
            listeners.append({pid, command, found->second});
        }
        ::closedir(dir);
    }
    return listeners;
}
