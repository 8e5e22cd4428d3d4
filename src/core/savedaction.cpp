/*
 * Writes a saved action as a JSON object and reads it back, with all four fields required, even an
 * empty directory.
 */
#include "core/savedaction.h"

#include "core/json.h"

void toJson(JsonWriter &w, const SavedAction &a)
{
    w.beginObject();
    w.field("id", a.id);
    w.field("name", a.name);
    w.field("command", a.command);
    w.field("directory", a.directory);
    w.endObject();
}

bool fromJson(const QJsonValue &v, SavedAction &out)
{
    if (!v.isObject())
        return false;
    const QJsonObject o = v.toObject();
    SavedAction a;
    const bool ok = Json::required(o, "id", a.id)
        && Json::required(o, "name", a.name)
        && Json::required(o, "command", a.command)
        && Json::required(o, "directory", a.directory);
    if (!ok)
        return false;
    // Reached only when every field was read, so out never holds a half-read action.
    out = std::move(a);
    return true;
}
