/*
 * Builds the text id of a listening process and converts its record to and from a JSON object,
 * with the same six keys written by toJson and required by fromJson.
 */
#include "core/devserver.h"

#include "core/json.h"

QString DevServer::id() const
{
    return QString::number(pid) + u'-' + QString::number(port);
}

void toJson(JsonWriter &w, const DevServer &s)
{
    w.beginObject();
    w.field("pid", s.pid);
    w.field("port", s.port);
    w.field("process", s.process);
    w.field("framework", s.framework);
    w.field("cwd", s.cwd);
    w.field("uptime", s.uptime);
    w.endObject();
}

bool fromJson(const QJsonValue &v, DevServer &out)
{
    if (!v.isObject())
        return false;
    const QJsonObject o = v.toObject();
    // Filled aside, so a field that Json::required turns down leaves the caller's out as it was.
    DevServer s;
    const bool ok = Json::required(o, "pid", s.pid)
        && Json::required(o, "port", s.port)
        && Json::required(o, "process", s.process)
        && Json::required(o, "framework", s.framework)
        && Json::required(o, "cwd", s.cwd)
        && Json::required(o, "uptime", s.uptime);
    if (!ok)
        return false;
    out = std::move(s);
    return true;
}
