/*
 * Writes a permission request as a JSON object and reads it back, requiring each field that is
 * written. textLineFeeds is not part of the JSON, so a request read here has none until someone
 * fills it.
 */
#include "core/permissionrequest.h"

#include "core/json.h"

void toJson(JsonWriter &w, const PermissionRequest &r)
{
    w.beginObject();
    w.field("id", r.id);
    w.field("sessionId", r.sessionId);
    w.field("cwd", r.cwd);
    w.field("toolName", r.toolName);
    w.field("summary", r.summary);
    w.field("identifyingText", r.identifyingText);
    w.field("receivedAt", r.receivedAt);
    w.endObject();
}

bool fromJson(const QJsonValue &v, PermissionRequest &out)
{
    if (!v.isObject())
        return false;
    const QJsonObject o = v.toObject();
    PermissionRequest r;
    const bool ok = Json::required(o, "id", r.id)
        && Json::required(o, "sessionId", r.sessionId)
        && Json::required(o, "cwd", r.cwd)
        && Json::required(o, "toolName", r.toolName)
        && Json::required(o, "summary", r.summary)
        && Json::required(o, "identifyingText", r.identifyingText)
        && Json::required(o, "receivedAt", r.receivedAt);
    if (!ok)
        return false;
    // Fields are gathered in a local first, so a failed read leaves out untouched.
    out = std::move(r);
    return true;
}
