/*
 * Gathers process and socket facts from a proc tree, keeping two caches that the const methods
 * update. processes() lists the pids, reuses records from the last scan where sameProgram()
 * agrees, and calls read() for the others. listeningSockets() first collects the inodes of
 * listening sockets, then finds which descriptors of the given processes refer to them. Each cache
 * has its own mutex; processes() copies the pids of known socket holders and lets go of the socket
 * cache before it locks the process table, so it never holds both.
 */
#include "platform/procfs.h"

#include <QByteArray>

#include <algorithm>

#include <arpa/inet.h>
#include <dirent.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace {

enum class ShortRead { continues, ends };

// Reads a whole small file with plain system calls: the scan opens a few
// files per process every few seconds, so QFile's overhead would dominate.
// A process's stat and cmdline files hand out everything that fits in one
// read, so for them a short read is the end and saves a system call.
bool readFile(const char *path, QByteArray &out, qsizetype limit = 1 << 20,
              ShortRead shortRead = ShortRead::continues)
{
    // Callers pass the same buffer for many files; clearing it first keeps a failed open from
    // leaving the previous file's text behind.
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
            // Bytes read before the error stay in the buffer, so the return value is what tells a
            // complete read from a broken one.
            ok = false;
            break;
        }
        if (n == 0)
            break;
        out.append(buffer, qsizetype(n));
        // The limit is tested after a whole chunk was added, so the result may exceed it by up to
        // 4095 bytes.
        if (out.size() >= limit || (shortRead == ShortRead::ends && size_t(n) < sizeof buffer))
            break;
    }
    ::close(fd);
    return ok;
}

bool readLink(const char *path, QByteArray &out)
{
    char buffer[4096];
    const ssize_t n = ::readlink(path, buffer, sizeof buffer);
    // readlink() cuts a long target without saying so. A completely filled buffer is therefore
    // treated as a failure, since the target may have been longer.
    if (n <= 0 || size_t(n) >= sizeof buffer)
        return false;
    out = QByteArray(buffer, qsizetype(n));
    return true;
}

bool readLinkAt(int dirFd, const char *name, QByteArray &out)
{
    // Enough for "socket:[inode]", the only form the caller looks for; a longer target fails here
    // and is skipped there.
    char buffer[256];
    const ssize_t n = ::readlinkat(dirFd, name, buffer, sizeof buffer);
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
    // from_chars() stops at the first character it cannot use, so the end pointer must match as
    // well: "12" passes, "12a" does not. Numbers too large for the type are refused through the
    // error code.
    return result.ec == std::errc() && result.ptr == end;
}

std::optional<qint32> pidFromName(const char *name)
{
    qint32 pid = 0;
    // This drops the entries of the proc folder that are not processes, such as "self" and "net".
    if (!parseInt(QByteArrayView(name, qsizetype(std::strlen(name))), pid) || pid <= 0)
        return std::nullopt;
    return pid;
}

// The arguments of /proc/PID/cmdline, NUL-separated, the trailing NULs dropped.
bool readCommandLine(const QByteArray &processFolder, QByteArray &out)
{
    const bool ok = readFile((processFolder + "/cmdline").constData(), out, 256 * 1024, ShortRead::ends);
    while (out.endsWith('\0'))
        out.chop(1);
    return ok;
}

QString argsText(QByteArray cmdline)
{
    // The borders between arguments are lost here, so argv[0] has to be cut from the raw bytes
    // before this text is made.
    return QString::fromUtf8(cmdline.replace('\0', ' '));
}

double uptimeSeconds(const QByteArray &root)
{
    QByteArray text;
    // With an uptime of 0 the computed ages are not positive, and formatElapsed() shows them as
    // 00:00.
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
    // For "42 (a) b) S 1" the first opening and the last closing parenthesis give the name "a) b",
    // and the fields begin at S.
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
    // Stops once the terminal and start time are found. The flags stand between those two, so they
    // have been passed by then.
    while (pos < rest.size() && !(haveTty && haveStart)) {
        while (pos < rest.size() && rest[pos] == ' ')
            ++pos;
        qsizetype end = pos;
        while (end < rest.size() && rest[end] != ' ' && rest[end] != '\n')
            ++end;
        if (end == pos)
            break;
        const QByteArrayView field = rest.sliced(pos, end - pos);
        if (index == 6) {
            quint64 flags = 0;
            if (parseInt(field, flags))
                stat.kernelThread = (flags & 0x00200000) != 0; // PF_KTHREAD
        } else if (index == 4) {
            qint64 tty = 0;
            // Read as a signed number, so a negative value is accepted; the cast then keeps its
            // low 32 bits as the device number.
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
    // A line that ends too early is refused as a whole, so read() never works with a start time
    // that was not there.
    if (!haveTty || !haveStart)
        return std::nullopt;
    return stat;
}

QString ProcFs::ttyName(quint32 ttyNr)
{
    if (ttyNr == 0)
        return QStringLiteral("??");
    const unsigned major = ::major(ttyNr), minor = ::minor(ttyNr);
    // Pseudo-terminals are spread over eight majors with 256 minors each here: major 136, minor 3
    // is pts/3, and major 137, minor 3 is pts/259.
    if (major >= 136 && major <= 143)
        return QStringLiteral("pts/%1").arg((major - 136) * 256 + minor);
    if (major == 4 && minor < 64)
        return QStringLiteral("tty%1").arg(minor);
    // Minors from 64 up are serial lines, so minor 65 is ttyS1.
    if (major == 4)
        return QStringLiteral("ttyS%1").arg(minor - 64);
    return QStringLiteral("tty%1,%2").arg(major).arg(minor);
}

QString ProcFs::formatElapsed(qint64 seconds)
{
    // The start time can lie slightly past the uptime that was read, which would otherwise print
    // negative parts.
    if (seconds < 0)
        seconds = 0;
    // 93784 seconds split into 1 day, 2 hours, 3 minutes and 4 seconds, printed as 1-02:03:04.
    // Without days the first part falls away, and without hours the second does too.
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
        // Runs of spaces count as one separator, and the inode is the tenth field, so the rest of
        // the line is not split.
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
        // The port is hexadecimal and follows the last colon: 0100007F:1F90 gives 8080. The inode
        // is decimal.
        if (colon < 0 || !parseInt(local.sliced(colon + 1), port, 16) || !parseInt(fields[9], inode))
            continue;
        // Inode 0 names no socket that a descriptor could be matched to.
        if (inode == 0 || port < lowestPort || port > 65535)
            continue;
        sockets.append({inode, port});
    }
    return sockets;
}

std::optional<ProcFs::Known> ProcFs::read(qint32 pid, double uptime, long ticksPerSecond) const
{
    const QByteArray base = m_root + '/' + QByteArray::number(pid);
    QByteArray text;
    // A process that ends while it is read simply drops out.
    if (!readFile((base + "/stat").constData(), text, 1 << 20, ShortRead::ends))
        return std::nullopt;
    const auto stat = parseStat(text);
    if (!stat)
        return std::nullopt;
    Known known;
    known.startTicks = stat->startTicks;
    known.kernelThread = stat->kernelThread;
    known.name = stat->name;
    // The start time counts clock ticks since boot: 250000 ticks at 100 per second is 2500 seconds
    // after boot.
    const double started = ticksPerSecond > 0 ? double(stat->startTicks) / double(ticksPerSecond) : 0;
    // Only settled records are reused by processes(). A younger process is read in full on every
    // scan until a read finds it old enough; a kernel thread qualifies at once.
    known.settled = stat->kernelThread || uptime - started >= kSettledSeconds;
    ProcessEntry &proc = known.entry;
    proc.pid = pid;
    proc.tty = ttyName(stat->ttyNr);

    // Kernel threads have neither a command line nor an executable; not
    // asking saves two reads for a good part of a typical table.
    if (stat->kernelThread) {
        proc.comm = QString::fromUtf8(stat->name);
        return known;
    }
    QByteArray cmdline;
    // The result is not checked, because an unreadable command line just leaves the arguments
    // empty and the name falls back below.
    readCommandLine(base, cmdline);
    const qsizetype firstNul = cmdline.indexOf('\0');
    const QByteArray argv0 = firstNul < 0 ? cmdline : cmdline.left(firstNul);
    proc.args = argsText(cmdline);

    // The link is kept exactly as read, with any deleted mark, because sameProgram() compares it
    // with a fresh raw link. Only the displayed path loses the mark. When the link cannot be read,
    // argv[0] is used, and after that the short name.
    if (readLink((base + "/exe").constData(), known.exe))
        proc.comm = QString::fromUtf8(withoutDeletedMark(known.exe));
    else if (!argv0.isEmpty())
        proc.comm = QString::fromUtf8(argv0);
    else
        proc.comm = QString::fromUtf8(stat->name);
    return known;
}

QList<ProcessEntry> ProcFs::processes() const
{
    QList<ProcessEntry> table;
    DIR *dir = ::opendir(m_root.constData());
    if (!dir)
        return table;
    QList<std::pair<qint32, quint64>> listed; // pid and the inode of its entry
    while (const dirent *entry = ::readdir(dir)) {
        if (const auto pid = pidFromName(entry->d_name))
            listed.append({*pid, quint64(entry->d_ino)});
    }
    ::closedir(dir);
    // readdir() promises no order, while the table is handed out by ascending pid.
    std::sort(listed.begin(), listed.end());

    QSet<qint32> listening;
    {
        // Processes known to hold listening sockets are collected here so that the loop below
        // reads them in full each time. The block ends the lock before the table mutex is taken.
        QMutexLocker lock(&m_cacheMutex);
        for (const SocketHolder &holder : std::as_const(m_cache.holders))
            listening.insert(holder.pid);
    }

    QMutexLocker lock(&m_tableMutex);
    // Read once, so all ages in the table refer to the same moment.
    const double uptime = uptimeSeconds(m_root);
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    QHash<qint32, Known> known;
    known.reserve(listed.size());
    table.reserve(listed.size());
    QByteArray scratch;
    for (const auto &[pid, inode] : listed) {
        std::optional<Known> proc;
        // An old record is reused only if all of these hold: the pid's entry has the same inode,
        // the record was settled, the process holds no known listening socket, and it still runs
        // the same program. The cheap tests come first, since sameProgram() may need system calls.
        if (auto before = m_known.find(pid); before != m_known.end() && before->inode == inode && before->settled
            && !listening.contains(pid) && sameProgram(pid, *before, scratch))
            proc = std::move(*before);
        if (!proc)
            proc = read(pid, uptime, ticksPerSecond);
        if (!proc)
            continue;
        proc->inode = inode;
        // The elapsed time goes into a copy, so the cached record carries none and a reused one
        // gets a current age on each scan.
        ProcessEntry entry = proc->entry;
        const double started = ticksPerSecond > 0 ? double(proc->startTicks) / double(ticksPerSecond) : 0;
        entry.etime = formatElapsed(qint64(uptime - started));
        table.append(std::move(entry));
        // Reused records were moved out of the old table, so they must be put into the new one to
        // last until the next scan.
        known.insert(pid, std::move(*proc));
    }
    m_known = std::move(known); // processes that are gone are forgotten
    return table;
}

bool ProcFs::sameProgram(qint32 pid, const Known &before, QByteArray &text) const
{
    if (before.kernelThread)
        return true;
    const QByteArray base = m_root + '/' + QByteArray::number(pid);
    // With a terminal the whole command line is compared, which notices changed arguments even
    // when the executable is the same. Processes without one get the narrower check below.
    if (before.entry.tty != u"??")
        return readCommandLine(base, text) && argsText(text) == before.entry.args;
    // One system call where the executable can be read (our own processes),
    // else the short name, which exec sets as well.
    if (!before.exe.isEmpty())
        return readLink((base + "/exe").constData(), text) && text == before.exe;
    if (!readFile((base + "/comm").constData(), text, 64, ShortRead::ends))
        return false;
    // The kernel ends this file with a newline, which the name taken from the stat file does not
    // have.
    if (text.endsWith('\n'))
        text.chop(1);
    return text == before.name;
}

QHash<qint32, QString> ProcFs::workingDirectories(const QList<qint32> &pids) const
{
    QHash<qint32, QString> directories;
    QByteArray link;
    for (const qint32 pid : pids) {
        if (pid <= 0)
            continue;
        // A process whose link cannot be read is missing from the result instead of having an
        // empty folder.
        if (readLink((m_root + '/' + QByteArray::number(pid) + "/cwd").constData(), link))
            directories.insert(pid, QString::fromUtf8(withoutDeletedMark(link)));
    }
    return directories;
}

namespace {

// Asks the kernel for the listening TCP sockets of one address family over
// sock_diag. Unlike /proc/net/tcp, which walks the whole connection table
// (thousands of TIME_WAIT entries on a busy machine), this visits only the
// listening sockets.
bool listeningOverNetlink(int family, int lowestPort, std::map<quint64, int> &portOfInode)
{
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return false;
    const timeval patience{1, 0}; // the kernel answers at once; never hang a scan on it
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    struct
    {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    // A dump request returns every match, spread over as many messages as needed and closed by
    // NLMSG_DONE.
    message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    message.request.sdiag_family = quint8(family);
    message.request.sdiag_protocol = IPPROTO_TCP;
    // The field is a bit mask of states, so state 10 is bit 10; it is the same state that
    // /proc/net/tcp prints as 0A.
    message.request.idiag_states = 1u << 10; // TCP_LISTEN
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(fd, &message, sizeof message, 0, reinterpret_cast<sockaddr *>(&kernel), sizeof kernel) < 0) {
        ::close(fd);
        return false;
    }
    // Aligned because the bytes are read in place as message headers.
    alignas(nlmsghdr) char buffer[32768];
    bool ok = false, done = false;
    while (!done) {
        const ssize_t length = ::recv(fd, buffer, sizeof buffer, 0);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            break;
        int remaining = int(length);
        // One receive can deliver several messages; NLMSG_NEXT steps to the next and lowers the
        // remaining length.
        for (auto *header = reinterpret_cast<nlmsghdr *>(buffer); NLMSG_OK(header, remaining);
             header = NLMSG_NEXT(header, remaining)) {
            if (header->nlmsg_type == NLMSG_DONE) {
                // Only the closing message counts as success. After a timeout, an error message or
                // a failed receive the function returns false, and what it has put into the map
                // may be incomplete.
                ok = done = true;
                break;
            }
            if (header->nlmsg_type == NLMSG_ERROR) {
                done = true;
                break;
            }
            if (header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
                continue;
            const auto *socket = static_cast<const inet_diag_msg *>(NLMSG_DATA(header));
            // The port arrives in network byte order.
            const int port = ntohs(socket->id.idiag_sport);
            if (socket->idiag_inode != 0 && port >= lowestPort)
                portOfInode.emplace(socket->idiag_inode, port);
        }
    }
    ::close(fd);
    return ok;
}

} // namespace

std::map<quint64, int> ProcFs::listeningInodes(int lowestPort) const
{
    std::map<quint64, int> portOfInode;
    // Netlink reports on the running kernel, so it is used only when the root is the real /proc;
    // any other root is answered from its own files. Both address families must succeed.
    if (m_root == "/proc" && listeningOverNetlink(AF_INET, lowestPort, portOfInode)
        && listeningOverNetlink(AF_INET6, lowestPort, portOfInode))
        return portOfInode;
    // A failed query may have left some sockets behind, and IPv4 may have succeeded before IPv6
    // failed, so the file tables start from an empty map.
    portOfInode.clear();
    QByteArray text;
    for (const char *table : {"/net/tcp", "/net/tcp6"}) {
        // A table that cannot be opened is skipped, so the other one still counts.
        if (!readFile((m_root + table).constData(), text, 64 << 20))
            continue;
        for (const auto &[inode, port] : parseListeningSockets(text, lowestPort))
            portOfInode.emplace(inode, port);
    }
    return portOfInode;
}

QList<ProcFs::SocketHolder> ProcFs::socketsHeldBy(qint32 pid, const std::map<quint64, int> &portOfInode) const
{
    // Every open descriptor of a socket reads back as "socket:[inode]".
    static constexpr QByteArrayView socketPrefix = "socket:[";
    QList<SocketHolder> held;
    const QByteArray fdDir = m_root + '/' + QByteArray::number(pid) + "/fd";
    const int dirFd = ::open(fdDir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return held;
    // From here on the directory stream owns the descriptor and closedir() closes it; it is closed
    // by hand only when this call fails. The descriptor stays usable for readLinkAt() while the
    // stream is open.
    DIR *dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return held;
    }
    QByteArray link;
    while (const dirent *entry = ::readdir(dir)) {
        int fd = 0;
        // Skips "." and "..", which are not descriptor numbers.
        if (!parseInt(QByteArrayView(entry->d_name, qsizetype(std::strlen(entry->d_name))), fd))
            continue;
        if (!readLinkAt(dirFd, entry->d_name, link) || !link.startsWith(socketPrefix) || !link.endsWith(']'))
            continue;
        quint64 inode = 0;
        // Cuts the number out of the brackets: "socket:[12345]" has 14 characters, less 8 for the
        // prefix and 1 for the bracket, which leaves the 5 digits.
        if (!parseInt(QByteArrayView(link).sliced(socketPrefix.size(), link.size() - socketPrefix.size() - 1), inode))
            continue;
        if (portOfInode.count(inode))
            held.append({pid, fd, inode});
    }
    ::closedir(dir);
    std::sort(held.begin(), held.end(), [](const SocketHolder &a, const SocketHolder &b) { return a.fd < b.fd; });
    return held;
}

// Both the descriptor number and the inode must match, so a descriptor that was closed, or now
// refers to another socket, fails the check.
bool ProcFs::stillHolds(const SocketHolder &holder) const
{
    QByteArray link;
    const QByteArray path = m_root + '/' + QByteArray::number(holder.pid) + "/fd/" + QByteArray::number(holder.fd);
    return readLink(path.constData(), link) && link == "socket:[" + QByteArray::number(holder.inode) + ']';
}

QList<TcpListener> ProcFs::listeningSockets(const QList<qint32> &pids, int lowestPort) const
{
    // Held to the end of the scan, because the cached holders are read, checked and replaced as
    // one unit.
    QMutexLocker lock(&m_cacheMutex);
    const std::map<quint64, int> portOfInode = listeningInodes(lowestPort);
    // With no listening socket there is nothing to look for, so no process is read and the cache
    // is reset.
    if (portOfInode.empty()) {
        m_cache = {};
        return {};
    }

    // Finding the owner of a socket means reading every descriptor of every
    // process, by far the dearest part of a scan. While the set of listening
    // sockets stays the same, the owners found last time are re-checked one
    // descriptor each, and only processes not seen before are read in full.
    bool reuse = m_cache.lowestPort == lowestPort && m_cache.inodes == portOfInode;
    QHash<qint32, QList<SocketHolder>> heldBy;
    const QSet<qint32> wanted(pids.cbegin(), pids.cend());
    if (reuse) {
        for (const SocketHolder &holder : std::as_const(m_cache.holders)) {
            if (!wanted.contains(holder.pid))
                continue;
            // One lost holder makes the cached owners doubtful, since the socket still listens and
            // may now belong to another process. All matches so far are dropped and every given
            // process is read in full.
            if (!stillHolds(holder)) {
                reuse = false;
                heldBy.clear();
                break;
            }
            heldBy[holder.pid].append(holder);
        }
    }
    for (const qint32 pid : pids) {
        // Say the last call covered 10 and 20, and only 20 held a socket. If the cache is still
        // good and the pids are now 10, 20 and 30, then 20 comes from the cache, 10 is skipped as
        // holding nothing, and only 30 is read.
        if (pid <= 0 || (reuse && m_cache.walked.contains(pid)) || heldBy.contains(pid))
            continue;
        if (QList<SocketHolder> held = socketsHeldBy(pid, portOfInode); !held.isEmpty())
            heldBy.insert(pid, std::move(held));
    }

    m_cache.inodes = portOfInode;
    m_cache.lowestPort = lowestPort;
    // Records only the pids of this call, so a process left out once is read in full when it is
    // next asked for.
    m_cache.walked = wanted;
    m_cache.holders.clear();
    QList<TcpListener> listeners;
    // Walking the given list, not the hash, keeps the caller's order in the result.
    for (const qint32 pid : pids) {
        const auto found = heldBy.constFind(pid);
        if (found == heldBy.cend())
            continue;
        QByteArray name;
        // If the process has ended meanwhile the command is empty, but its sockets are still
        // listed.
        readFile((m_root + '/' + QByteArray::number(pid) + "/comm").constData(), name);
        const QString command = QString::fromUtf8(name.trimmed());
        for (const SocketHolder &holder : *found) {
            m_cache.holders.append(holder);
            // at() finds each inode: socketsHeldBy() keeps only inodes in this map, and cached
            // holders are used only when the old map equals it.
            listeners.append({pid, command, portOfInode.at(holder.inode)});
        }
    }
    return listeners;
}
