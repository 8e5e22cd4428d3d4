#include "store/routesfigures.h"

#include "core/textutil.h"

#include <QFileInfo>

namespace RoutesFigures {

QString mcpServers(qint64 count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" MCP server") : QStringLiteral(" MCP servers"));
}

QString mcpShort(qint64 count)
{
    return QStringLiteral("· ") + QString::number(count) + QStringLiteral(" MCP");
}

bool placeExists(const QString &path)
{
    // A relative path would be looked up in whatever folder the app was
    // started from.
    if (!path.startsWith(QLatin1Char('/')))
        return false;
    return QFileInfo::exists(path);
}

QString placeCaption(const QString &path, bool exists, const QString &home)
{
    return exists ? TextUtil::tildePath(path, home) : QStringLiteral("Not created");
}

QPoint gridCell(int index)
{
    return QPoint(index % kColumns, index / kColumns);
}

} // namespace RoutesFigures
