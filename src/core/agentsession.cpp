/*
 * Derives a session's project name from its working folder and converts sessions to and from JSON.
 * The writer and the reader must agree on each key and on whether it is optional. Reading fills a
 * local session and hands it over only when the whole chain has passed.
 */
#include "core/agentsession.h"

#include "core/json.h"

QString AgentSession::project() const
{
    if (cwd.isEmpty())
        return QStringLiteral("Unknown");
    qsizetype end = cwd.size();
    // Trailing slashes are left out by moving end back, so "/home/me/app/" and "/home/me/app" give
    // the same name.
    while (end > 0 && cwd.at(end - 1) == u'/')
        --end;
    // The path was nothing but slashes. Returning here also keeps the search below from starting
    // at -1, which Qt takes as the last character.
    if (end == 0)
        return QStringLiteral("/");
    // For "/home/me/app/" end is 12, the search from 11 finds the slash at 8, and the three
    // characters from 9 give "app". Without any slash the search gives -1, so start is 0 and the
    // whole text is the name.
    const qsizetype start = cwd.lastIndexOf(u'/', end - 1) + 1;
    return cwd.mid(start, end - start);
}

void toJson(JsonWriter &w, const AgentSession &s)
{
    w.beginObject();
    w.field("id", s.id);
    w.field("agent", s.agent);
    w.field("title", s.title);
    w.field("cwd", s.cwd);
    w.optionalField("branch", s.branch);
    w.optionalField("model", s.model);
    w.field("status", s.status);
    w.optionalField("lastPrompt", s.lastPrompt);
    w.optionalField("lastMessage", s.lastMessage);
    w.optionalField("currentTool", s.currentTool);
    w.field("startedAt", s.startedAt);
    w.field("updatedAt", s.updatedAt);
    w.field("input", s.input);
    w.field("output", s.output);
    w.field("cacheRead", s.cacheRead);
    w.field("cacheWrite", s.cacheWrite);
    w.field("cost", s.cost);
    w.field("linesAdded", s.linesAdded);
    w.field("linesRemoved", s.linesRemoved);
    w.field("todos", s.todos);
    w.optionalField("pid", s.pid);
    w.optionalField("transcriptPath", s.transcriptPath);
    w.field("isLive", s.isLive);
    w.endObject();
}

bool fromJson(const QJsonValue &v, AgentSession &out)
{
    if (!v.isObject())
        return false;
    const QJsonObject o = v.toObject();
    AgentSession s;
    // Fields read with Json::optional match those written with optionalField. A new field needs a
    // line in both functions, with the same key and the same kind.
    const bool ok = Json::required(o, "id", s.id)
        && Json::required(o, "agent", s.agent)
        && Json::required(o, "title", s.title)
        && Json::required(o, "cwd", s.cwd)
        && Json::optional(o, "branch", s.branch)
        && Json::optional(o, "model", s.model)
        && Json::required(o, "status", s.status)
        && Json::optional(o, "lastPrompt", s.lastPrompt)
        && Json::optional(o, "lastMessage", s.lastMessage)
        && Json::optional(o, "currentTool", s.currentTool)
        && Json::required(o, "startedAt", s.startedAt)
        && Json::required(o, "updatedAt", s.updatedAt)
        && Json::required(o, "input", s.input)
        && Json::required(o, "output", s.output)
        && Json::required(o, "cacheRead", s.cacheRead)
        && Json::required(o, "cacheWrite", s.cacheWrite)
        && Json::required(o, "cost", s.cost)
        && Json::required(o, "linesAdded", s.linesAdded)
        && Json::required(o, "linesRemoved", s.linesRemoved)
        && Json::required(o, "todos", s.todos)
        && Json::optional(o, "pid", s.pid)
        && Json::optional(o, "transcriptPath", s.transcriptPath)
        && Json::required(o, "isLive", s.isLive);
    if (!ok)
        return false;
    out = std::move(s);
    return true;
}
