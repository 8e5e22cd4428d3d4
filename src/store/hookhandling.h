#pragma once

#include "core/activityitem.h"
#include "core/date.h"
#include "core/permissionrequest.h"
#include "store/hooklive.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// Reading Claude Code's hook payloads: live session state from events, and
// the texts of a permission prompt. Members of the wrong JSON type count as
// missing.
namespace HookHandling {

std::optional<QString> stringMember(const QJsonObject &payload, QLatin1String key);
// The "tool_input" object, or an empty object.
QJsonObject toolInput(const QJsonObject &payload);

// The session an event or prompt is about; none when "session_id" is not a string.
std::optional<QString> sessionId(const QJsonObject &payload);

struct EventOutcome
{
    std::optional<ActivityItem> line;
    bool dropSessionPrompts = false; // PostToolUse: the tool ran, its prompts are moot
    bool refreshIndex = false;       // UserPromptSubmit and Stop
};

// Folds one event into the session's hook state (a new state starts idle).
EventOutcome applyEvent(const QJsonObject &payload, HookLive &state, Date now);

// The label of a tool call as the transcript reader writes it.
QString describeTool(const QString &toolName, const QJsonObject &input);

// The prompt a permission request holds; receivedAt is `now`.
PermissionRequest readPermission(const QJsonObject &payload, Date now);

// What an always-allow rule for the request must equal: the tool name and the
// whole identifying text, never the shortened label.
QString alwaysAllowRule(const PermissionRequest &request);
// Whether one of the rules is the request's, without building its rule.
bool hasAlwaysAllowRule(const QStringList &rules, const PermissionRequest &request);

} // namespace HookHandling
