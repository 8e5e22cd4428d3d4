#pragma once

#include "core/agentroutes.h"

#include <QByteArray>
#include <QList>

// Where each installed agent keeps its configuration, and how many MCP
// servers Claude Code and Codex declare. Reads below the home folder only.
namespace RouteScanner {

// Claude Code first, then Codex, then the other agents in table order, each
// when its folder exists. Never fails: unreadable files count as absent.
QList<AgentRoutes> scan();

// Members of the top-level "mcpServers" object of a JSON document; 0 for
// anything else (not JSON, not an object, a list there).
qint64 mcpServersInJson(const QByteArray &json);

// Lines of a config.toml that head the table of one server: "[mcp_servers.x]"
// at the start of the line with no further ".".
qint64 mcpServersInToml(const QByteArray &toml);

} // namespace RouteScanner
