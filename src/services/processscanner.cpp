/*
 * Turns a list of processes into interactive agents and development servers. otherAgents() needs
 * only names, terminals and arguments, whereas servers() joins the processes with their listening
 * sockets and then with their working directories. Both drop system executables by the same test.
 * Labels for the servers come from framework() and prettyElapsed(), which work on text alone.
 */
#include "services/processscanner.h"

#include "core/textutil.h"

#include <QSet>

#include <algorithm>
#include <unistd.h>

namespace ProcessScanner {

namespace {

// The character after the prefix must be a slash, so "/usr/lib" covers "/usr/lib/x" but not
// "/usr/lib64/x", where position 8 holds '6'.
bool startsWithFolder(const QString &path, const QString &folder)
{
    return path.startsWith(folder) && (path.size() == folder.size() || path.at(folder.size()) == u'/');
}

// Only a space begins a new word: "my SERVER" becomes "My Server", but "foo-bar" becomes
// "Foo-bar".
QString capitalized(const QString &text)
{
    QString result = text.toLower();
    bool wordStart = true;
    for (QChar &c : result) {
        if (c == u' ') {
            wordStart = true;
        } else if (wordStart) {
            c = c.toUpper();
            wordStart = false;
        }
    }
    return result;
}

} // namespace

// Order decides between several hits, so tools stand before the runtimes that carry them: "node
// /app/node_modules/.bin/vite" contains both "vite" and "node" and must give Vite. Patterns have
// to be lower case, because framework() lowers the command line before searching.
const QList<std::pair<QString, QString>> &frameworkTable()
{
    static const QList<std::pair<QString, QString>> table{
        {"next", "Next.js"},         {"vite", "Vite"},           {"astro", "Astro"},
        {"remix", "Remix"},          {"nuxt", "Nuxt"},           {"svelte", "SvelteKit"},
        {"webpack", "Webpack"},      {"react-scripts", "Create React App"},
        {"expo", "Expo"},            {"storybook", "Storybook"}, {"wrangler", "Wrangler"},
        {"rails", "Rails"},          {"manage.py", "Django"},    {"uvicorn", "Uvicorn"},
        {"flask", "Flask"},          {"gunicorn", "Gunicorn"},   {"hugo", "Hugo"},
        {"jekyll", "Jekyll"},        {"php", "PHP"},             {"bun", "Bun"},
        {"deno", "Deno"},            {"node", "Node"},           {"python", "Python"},
        {"ruby", "Ruby"},            {"java", "Java"},           {"go-build", "Go"},
    };
    return table;
}

QHash<QString, AgentKind> agentNameTable()
{
    QHash<QString, AgentKind> table;
    for (const AgentKind kind : Agents::allCases()) {
        if (kind == AgentKind::claude || kind == AgentKind::codex)
            continue;
        // A name listed for two agents would go to the later one, since insert replaces the
        // earlier entry.
        for (const QString &name : Agents::processNames(kind))
            table.insert(name, kind);
    }
    return table;
}

bool isSystemExecutable(const QString &path)
{
    // The packaged JDK lives under /usr/lib/jvm, and a Java dev server is
    // still the user's.
    if (startsWithFolder(path, QStringLiteral("/usr/lib/jvm")))
        return false;
    // "/usr/bin" is not listed, so an interpreter started from there can still be an agent or a
    // dev server.
    static const QStringList systemFolders{"/usr/sbin", "/usr/libexec", "/usr/lib", "/sbin", "/lib"};
    return std::any_of(systemFolders.cbegin(), systemFolders.cend(),
                       [&](const QString &folder) { return startsWithFolder(path, folder); });
}

QList<Proc> processes(const ProcessSource &source)
{
    return source.processes();
}

QList<std::pair<AgentKind, Proc>> otherAgents(const QList<Proc> &procs)
{
    const QHash<QString, AgentKind> table = agentNameTable();
    QList<std::pair<AgentKind, Proc>> found;
    for (const Proc &proc : procs) {
        if (proc.tty.isEmpty() || proc.tty == u"??")
            continue; // only processes with a terminal are interactive agents
        if (isSystemExecutable(proc.comm))
            continue;
        const QString name = TextUtil::lastPathComponent(proc.comm);
        if (const auto hit = table.constFind(name); hit != table.cend()) {
            found.append({*hit, proc});
            continue;
        }
        // Agents written in a scripting language run as "node /path/to/agent ...".
        if (name != u"node" && name != u"bun" && !name.startsWith(u"python"))
            continue;
        // Word 0 is the interpreter, and only words 1 and 2 are tried. This allows for one option
        // before the script, as in "node --flag /path/agent", while an agent's name further along
        // is taken for an ordinary argument.
        const QStringList words = proc.args.split(u' ', Qt::SkipEmptyParts).mid(0, 3);
        for (qsizetype i = 1; i < words.size(); ++i) {
            if (const auto hit = table.constFind(TextUtil::lastPathComponent(words[i])); hit != table.cend()) {
                found.append({*hit, proc});
                // Stops at the first hit, so a process is reported once even if both words name an
                // agent.
                break;
            }
        }
    }
    return found;
}

QHash<qint32, QString> cwd(const QList<qint32> &pids, const ProcessSource &source)
{
    if (pids.isEmpty())
        return {};
    return source.workingDirectories(pids);
}

// Filters the processes first, so that sockets are looked up only for candidates and directories
// only for actual listeners. The map holds pointers into `procs`, which must therefore stay
// unchanged until the function returns.
QList<DevServer> servers(const QList<Proc> &procs, const ProcessSource &source, qint32 ownPid)
{
    if (ownPid < 0)
        ownPid = qint32(::getpid());
    QHash<qint32, const Proc *> byPid;
    for (const Proc &proc : procs) {
        if (!byPid.contains(proc.pid))
            byPid.insert(proc.pid, &proc); // the first entry of a pid wins
    }
    // Other instances of this very program (another login, a test run) are
    // no dev servers either.
    const auto executable = [](const QString &comm) {
        // Linux adds this 10-character suffix to the path of a running executable whose file was
        // removed or replaced. Without cutting it, an instance started before an update would not
        // match its own program.
        return comm.endsWith(u" (deleted)") ? comm.chopped(10) : comm;
    };
    const Proc *own = byPid.value(ownPid);
    // Only an absolute path identifies the program; a bare name could exclude unrelated processes.
    // If this process is not in `procs`, the path stays empty and that comparison is skipped.
    const QString ownExecutable = own && own->comm.startsWith(u'/') ? executable(own->comm) : QString();
    const auto excluded = [&](const Proc &proc) {
        return proc.pid == ownPid || isSystemExecutable(proc.comm)
            || (!ownExecutable.isEmpty() && executable(proc.comm) == ownExecutable);
    };
    QList<qint32> candidates;
    for (const Proc &proc : procs) {
        // Comparing addresses drops later entries of a repeated pid, so each pid is asked for
        // once.
        if (byPid.value(proc.pid) == &proc && !excluded(proc))
            candidates.append(proc.pid);
    }

    struct Listener
    {
        qint32 pid;
        QString command;
        int port;
    };
    QList<Listener> listeners;
    QSet<std::pair<qint32, int>> seen;
    for (const TcpListener &socket : source.listeningSockets(candidates, 1024)) {
        // One process listening on several addresses of a port counts once.
        if (socket.port <= 1023 || !byPid.contains(socket.pid) || seen.contains({socket.pid, socket.port}))
            continue;
        if (excluded(*byPid.value(socket.pid)))
            continue;
        seen.insert({socket.pid, socket.port});
        listeners.append({socket.pid, socket.command, socket.port});
    }
    if (listeners.isEmpty())
        return {};

    QList<qint32> pids;
    for (const Listener &listener : listeners)
        if (!pids.contains(listener.pid))
            pids.append(listener.pid);
    const QHash<qint32, QString> directories = cwd(pids, source);

    QList<DevServer> result;
    for (const Listener &listener : listeners) {
        // An unknown directory gives empty text, which is not "/", so such a server is still
        // listed.
        const QString directory = directories.value(listener.pid);
        if (directory == u"/")
            continue; // system daemons run from the root folder
        const Proc *proc = byPid.value(listener.pid);
        result.append(DevServer{listener.pid, listener.port, listener.command,
                                framework(proc->args, listener.command), directory, prettyElapsed(proc->etime)});
    }
    // Stable, so processes sharing a port keep the order in which their sockets were reported.
    std::stable_sort(result.begin(), result.end(),
                     [](const DevServer &a, const DevServer &b) { return a.port < b.port; });
    return result;
}

QString framework(const QString &commandLine, const QString &fallback)
{
    const QString lower = commandLine.toLower();
    for (const auto &[pattern, name] : frameworkTable())
        if (lower.contains(pattern))
            return name;
    return capitalized(fallback);
}

// Splits off the days at the dash, then reads the rest by its number of fields. "3-04:05:06" gives
// 3 days and 4, 5, 6, hence "3d 4h"; "05:09" gives "5m". Seconds are dropped, so "00:42" gives
// "0m", as does text that cannot be read.
QString prettyElapsed(const QString &etime)
{
    qint64 days = 0;
    QString rest = etime;
    if (const qsizetype dash = etime.indexOf(u'-'); dash >= 0) {
        bool ok = false;
        days = etime.left(dash).toLongLong(&ok);
        if (!ok)
            days = 0;
        rest = etime.mid(dash + 1);
    }
    QList<qint64> numbers;
    for (const QString &field : rest.split(u':', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 n = field.toLongLong(&ok);
        if (ok)
            numbers.append(n);
    }
    qint64 hours = 0, minutes = 0;
    // Two numbers are minutes and seconds, three are hours, minutes and seconds; with any other
    // count both values stay 0.
    if (numbers.size() == 2) {
        minutes = numbers[0];
    } else if (numbers.size() == 3) {
        hours = numbers[0];
        minutes = numbers[1];
    }
    if (days > 0)
        return QStringLiteral("%1d %2h").arg(days).arg(hours);
    if (hours > 0)
        return QStringLiteral("%1h %2m").arg(hours).arg(minutes);
    return QStringLiteral("%1m").arg(minutes);
}

} // namespace ProcessScanner
