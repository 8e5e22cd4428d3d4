#include "services/routescanner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>

namespace RouteScanner {

namespace {

// ~/.claude.json also keeps Claude Code's project history and can grow large;
// a file beyond this is not read.
constexpr qint64 maxConfigBytes = 64 << 20;

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxConfigBytes)
        return {};
    return file.read(maxConfigBytes);
}

bool exists(const QString &path)
{
    return QFileInfo::exists(path);
}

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
    if (!document.isObject())
        return 0;
    const QJsonValue servers = document.object().value(QStringLiteral("mcpServers"));
    return servers.isObject() ? servers.toObject().size() : 0;
}

qint64 mcpServersInToml(const QByteArray &toml)
{
    qint64 count = 0;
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
        const qint64 servers = mcpServersInJson(readSmallFile(home + "/.claude.json"))
                               + mcpServersInJson(readSmallFile(claude + "/settings.json"));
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
        routes.append(AgentRoutes{AgentKind::codex, mcpServersInToml(readSmallFile(codex + "/config.toml")),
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
        QList<RouteItem> items{RouteItem{"Folder", "folder", folder}};
        for (const RouteItem &item : fixedItems(folder, subItems))
            if (exists(item.path))
                items.append(item);
        routes.append(AgentRoutes{agent, 0, items});
    }
    return routes;
}

} // namespace RouteScanner
