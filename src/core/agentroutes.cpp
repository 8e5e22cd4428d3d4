/*
 * Converts an agent's configuration places, and the agent's record that holds them, to and from
 * JSON. Each reader fills a local value and moves it out at the end, so the caller's value is
 * untouched on failure.
 */
#include "core/agentroutes.h"

#include "core/json.h"

void toJson(JsonWriter &w, const RouteItem &item)
{
    w.beginObject();
    w.field("name", item.name);
    w.field("symbol", item.symbol);
    w.field("path", item.path);
    w.endObject();
}

bool fromJson(const QJsonValue &v, RouteItem &out)
{
    if (!v.isObject())
        return false;
    const QJsonObject o = v.toObject();
    RouteItem item;
    // A place needs all three texts; there is no default for a missing one.
    if (!Json::required(o, "name", item.name) || !Json::required(o, "symbol", item.symbol)
        || !Json::required(o, "path", item.path))
        return false;
    out = std::move(item);
    return true;
}

void toJson(JsonWriter &w, const AgentRoutes &routes)
{
    w.beginObject();
    w.field("agent", routes.agent);
    w.field("mcpCount", routes.mcpCount);
    // Each place in the list has the object form written by the RouteItem overload above.
    w.field("items", routes.items);
    w.endObject();
}

bool fromJson(const QJsonValue &v, AgentRoutes &out)
{
    if (!v.isObject())
        return false;
    const QJsonObject o = v.toObject();
    AgentRoutes routes;
    if (!Json::required(o, "agent", routes.agent) || !Json::required(o, "mcpCount", routes.mcpCount)
        || !Json::required(o, "items", routes.items))
        return false;
    out = std::move(routes);
    return true;
}
