/*
 * Lists configuration places for the agents whose folders exist under the home folder. scan()
 * builds one entry per agent and, for the first two, adds a server count obtained by running a
 * JSON or TOML counter over their files. Those counts pass through a cache keyed by path and
 * checked against the file's stat data, so an unchanged file is not parsed again. The cache is the
 * only state kept between scans and has its own mutex.
 */
#include "services/routescanner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHash>
#include <QMutex>

#include <array>
#include <optional>

#include <sys/stat.h>

namespace RouteScanner {

namespace {

// ~/.claude.json also keeps Claude Code's project history and can grow large;
// a file beyond this is not read.
constexpr qint64 maxConfigBytes = 64 << 20;

// The size test refuses a large file, and the bounded read holds the limit even if the file grows
// after the test. A refused or unopenable file gives empty bytes, which both counters turn into 0.
QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxConfigBytes)
        return {};
    return file.read(maxConfigBytes);
}

// What identifies one version of a file: a write changes the size or the
// times, a replacement the inode, a change of permissions the status time.
struct FileVersion
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    // The inode is compared together with the device because inode numbers are unique only within
    // one file system. Nanoseconds tell apart writes that fall within the same second.
    bool operator==(const FileVersion &other) const
    {
        return device == other.device && inode == other.inode && size == other.size
            && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec
            && changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

// stat follows symbolic links, so a linked configuration file is tracked through its target. No
// value means the file is missing or cannot be examined.
std::optional<FileVersion> versionOf(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileVersion{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

// The server count of a configuration file, counted again only when the file
// changed: ~/.claude.json also keeps Claude Code's project history, megabytes
// of JSON, and the routes are scanned every half minute.
qint64 serversInFile(const QString &path, qint64 (*count)(const QByteArray &))
{
    struct Counted
    {
        FileVersion version;
        qint64 servers = 0;
    };
    static QMutex mutex;
    // Keyed by path alone, so a given path must always come with the same `count` function.
    static QHash<QString, Counted> counted;

    const std::optional<FileVersion> version = versionOf(path);
    // Nothing is cached for a missing file. An older entry may remain, but it is used only if the
    // very same version is seen again.
    if (!version)
        return count({});
    {
        // Released before the file is read, so a long parse does not hold up other scans. Two
        // threads may then both count the same version; the later insert simply replaces the
        // earlier.
        const QMutexLocker lock(&mutex);
        const auto known = counted.constFind(path);
        if (known != counted.cend() && known->version == *version)
            return known->servers;
    }
    // A file that cannot be opened is remembered as 0 servers. Granting access later alters its
    // status time, so the next scan tries again.
    const qint64 servers = count(readSmallFile(path));
    // Stored under the version seen before the read: a write during the read
    // gives a new version, so the next scan counts again.
    const QMutexLocker lock(&mutex);
    counted.insert(path, Counted{*version, servers});
    return servers;
}

bool exists(const QString &path)
{
    return QFileInfo::exists(path);
}

// Joins each row's relative path to the folder without looking at the disk; a caller that wants
// only existing items must filter the result.
QList<RouteItem> fixedItems(const QString &folder, const QList<std::array<QString, 3>> &table)
{
    QList<RouteItem> items;
    for (const auto &[name, symbol, inside] : table)
        items.append(RouteItem{name, symbol, folder + "/" + inside});
    return items;
}

} // namespace

qint64 mcpServersInJson(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Text that fails to parse gives a null document, which is not an object, so it ends here with
    // 0. A missing member is caught the same way below.
    if (!document.isObject())
        return 0;
    const QJsonValue servers = document.object().value(QStringLiteral("mcpServers"));
    return servers.isObject() ? servers.toObject().size() : 0;
}

qint64 mcpServersInToml(const QByteArray &toml)
{
    qint64 count = 0;
    // The count of dots separates a server from its sub-tables: "[mcp_servers.docs]" has one and
    // counts, "[mcp_servers.docs.env]" has two and does not.
    for (const QByteArray &line : toml.split('\n'))
        if (line.startsWith("[mcp_servers.") && line.count('.') == 1)
            ++count;
    return count;
}

QList<AgentRoutes> scan()
{
    const QString home = QDir::homePath();
    QList<AgentRoutes> routes;

    const QString claude = home + "/.claude";
    if (exists(claude)) {
        // The two counts are added without comparing names, so a server declared in both files
        // counts twice.
        const qint64 servers = serversInFile(home + "/.claude.json", mcpServersInJson)
                               + serversInFile(claude + "/settings.json", mcpServersInJson);
        // These items are listed whether or not they exist, unlike those of the agents in the
        // table further down.
        routes.append(AgentRoutes{AgentKind::claude, servers,
                                  fixedItems(claude, {{"Skills", "sparkles", "skills"},
                                                      {"Agents", "person.2", "agents"},
                                                      {"Commands", "command", "commands"},
                                                      {"Rules", "doc.text", "CLAUDE.md"},
                                                      {"Plugins", "puzzlepiece.extension", "plugins"},
                                                      {"Config", "gearshape", "settings.json"}})});
    }

    const QString codex = home + "/.codex";
    if (exists(codex)) {
        routes.append(AgentRoutes{AgentKind::codex, serversInFile(codex + "/config.toml", mcpServersInToml),
                                  fixedItems(codex, {{"Skills", "sparkles", "skills"},
                                                     {"Prompts", "text.bubble", "prompts"},
                                                     {"Rules", "doc.text", "AGENTS.md"},
                                                     {"Plugins", "puzzlepiece.extension", "plugins"},
                                                     {"Sessions", "clock.arrow.circlepath", "sessions"},
                                                     {"Config", "gearshape", "config.toml"}})});
    }

    static const QList<std::pair<AgentKind, QString>> others{
        {AgentKind::gemini, ".gemini"},         {AgentKind::cursor, ".cursor"},
        {AgentKind::opencode, ".config/opencode"}, {AgentKind::goose, ".config/goose"},
        {AgentKind::qwen, ".qwen"},             {AgentKind::kiro, ".kiro"},
        {AgentKind::droid, ".factory"},
    };
    static const QList<std::array<QString, 3>> subItems{
        {"Settings", "gearshape", "settings.json"},
        {"Commands", "command", "commands"},
        {"Rules", "doc.text", "rules"},
        {"MCP", "server.rack", "mcp.json"},
    };
    for (const auto &[agent, relative] : others) {
        const QString folder = home + "/" + relative;
        if (!exists(folder))
            continue;
        // The folder itself comes first and is known to exist, so the list is never empty; the
        // other items join only when present.
        QList<RouteItem> items{RouteItem{"Folder", "folder", folder}};
        for (const RouteItem &item : fixedItems(folder, subItems))
            if (exists(item.path))
                items.append(item);
        // Servers are not counted for these agents: the number stays 0 even when an "mcp.json" is
        // listed.
        routes.append(AgentRoutes{agent, 0, items});
    }
    return routes;
}

} // namespace RouteScanner
