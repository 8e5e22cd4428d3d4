#pragma once

#include "core/agentroutes.h"

#include <QPoint>
#include <QString>

// What the notch's routes tab and the dashboard's routes page show of the
// agents' configuration places. Pure functions, except placeExists, which
// asks the file system.
namespace RoutesFigures {

// Tiles per grid row, in the tab and on the page.
constexpr int kColumns = 6;

// "0 MCP servers", "1 MCP server", "2 MCP servers".
QString mcpServers(qint64 count);
// The short form beside an agent's name in the notch: "· 2 MCP".
QString mcpShort(qint64 count);

// Whether something (a file or a folder, after symbolic links) is at path,
// taken exactly as stored: "~" is not expanded, and a relative or empty path
// names nothing. One stat of the file system.
bool placeExists(const QString &path);

// The line under a page tile: the path with "~" for the home folder when
// the place exists, else "Not created".
QString placeCaption(const QString &path, bool exists, const QString &home);

// Column (x) and row (y) of the index-th tile.
QPoint gridCell(int index);

} // namespace RoutesFigures
