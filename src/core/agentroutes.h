#pragma once

#include "core/agentkind.h"

#include <QList>
#include <QString>

class JsonWriter;
class QJsonValue;

// One configuration place of an agent; identified by its name.
struct RouteItem
{
    QString name;
    QString symbol;
    QString path;

    const QString &id() const { return name; }
    bool operator==(const RouteItem &) const = default;
};

// An agent's configuration places and its MCP server count; identified by its agent.
struct AgentRoutes
{
    AgentKind agent = AgentKind::claude;
    qint64 mcpCount = 0;
    QList<RouteItem> items;

    AgentKind id() const { return agent; }
    bool operator==(const AgentRoutes &) const = default;
};

void toJson(JsonWriter &w, const RouteItem &item);
bool fromJson(const QJsonValue &v, RouteItem &out);
void toJson(JsonWriter &w, const AgentRoutes &routes);
bool fromJson(const QJsonValue &v, AgentRoutes &out);
