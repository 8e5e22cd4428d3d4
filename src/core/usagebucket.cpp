/*
 * Writes a UsageBucket as a flat JSON object and reads it back. The key names in both functions
 * must stay the same, or buckets written by one are refused by the other.
 */
#include "core/usagebucket.h"

#include "core/json.h"

void toJson(JsonWriter &w, const UsageBucket &b)
{
    w.beginObject();
    w.field("hour", b.hour);
    w.field("agent", b.agent);
    w.field("model", b.model);
    w.field("project", b.project);
    w.field("sessionId", b.sessionId);
    w.field("input", b.input);
    w.field("output", b.output);
    w.field("cacheRead", b.cacheRead);
    w.field("cacheWrite", b.cacheWrite);
    w.field("cost", b.cost);
    w.endObject();
}

bool fromJson(const QJsonValue &v, UsageBucket &out)
{
    if (!v.isObject())
        return false;
    const QJsonObject o = v.toObject();
    // Filled apart from out, so a failure halfway leaves the caller's bucket as it was.
    UsageBucket b;
    // Stops at the first field that fails; a missing count or cost is refused, not taken as zero.
    const bool ok = Json::required(o, "hour", b.hour)
        && Json::required(o, "agent", b.agent)
        && Json::required(o, "model", b.model)
        && Json::required(o, "project", b.project)
        && Json::required(o, "sessionId", b.sessionId)
        && Json::required(o, "input", b.input)
        && Json::required(o, "output", b.output)
        && Json::required(o, "cacheRead", b.cacheRead)
        && Json::required(o, "cacheWrite", b.cacheWrite)
        && Json::required(o, "cost", b.cost);
    if (!ok)
        return false;
    out = std::move(b);
    return true;
}
