#include "core/todoitem.h"

#include "core/json.h"

void toJson(JsonWriter &w, const TodoItem &item)
{
    w.beginObject();
    w.field("content", item.content);
    w.field("status", item.status);
    w.endObject();
}

bool fromJson(const QJsonValue &v, TodoItem &out)
{
    if (!v.isObject())
        return false;
    const QJsonObject o = v.toObject();
    // Filled first, so out keeps its old value on failure.
    TodoItem item;
    if (!Json::required(o, "content", item.content) || !Json::required(o, "status", item.status))
        return false;
    out = std::move(item);
    return true;
}
