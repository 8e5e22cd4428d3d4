#include "store/hookhandling.h"

#include "core/textutil.h"
#include "core/indextoollabel.h"
#include "store/activity.h"

#include <QJsonDocument>

namespace HookHandling {

namespace {

const QLatin1String defaultToolName("Tool");

// The part of a tool call an always-allow rule must match in full: the whole
// command, path, pattern, description or address; for any other tool its whole
// input.
QString identifyingInput(const QString &toolName, const QJsonObject &input)
{
    if (const auto command = stringMember(input, QLatin1String("command")))
        return QLatin1String("$ ") + *command;
    for (const char *key : {"file_path", "pattern", "url"}) {
        if (const auto value = stringMember(input, QLatin1String(key)))
            return toolName + QLatin1Char(' ') + *value;
    }
    if (const auto description = stringMember(input, QLatin1String("description")))
        return toolName + QString::fromUtf8(" · ") + *description;
    if (input.isEmpty())
        return toolName;
    return toolName + QLatin1Char(' ') + QString::fromUtf8(QJsonDocument(input).toJson(QJsonDocument::Compact));
}

} // namespace

std::optional<QString> stringMember(const QJsonObject &payload, QLatin1String key)
{
    const QJsonValue value = payload.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

QJsonObject toolInput(const QJsonObject &payload)
{
    return payload.value(QLatin1String("tool_input")).toObject();
}

std::optional<QString> sessionId(const QJsonObject &payload)
{
    return stringMember(payload, QLatin1String("session_id"));
}

QString describeTool(const QString &toolName, const QJsonObject &input)
{
    return IndexToolLabel::describe(toolName, ToolInput::from(input));
}

EventOutcome applyEvent(const QJsonObject &payload, HookLive &state, Date now)
{
    EventOutcome outcome;
    const QString event = stringMember(payload, QLatin1String("hook_event_name")).value_or(QString());
    state.updatedAt = now;
    if (const auto cwd = stringMember(payload, QLatin1String("cwd")))
        state.cwd = *cwd;
    const QString folder = TextUtil::lastPathComponent(state.cwd.value_or(QString()));

    if (event == QLatin1String("SessionStart")) {
        state.status = SessionStatus::idle;
        outcome.line = Activity::sessionStarted(folder, now);
    } else if (event == QLatin1String("UserPromptSubmit")) {
        state.status = SessionStatus::working;
        state.prompt = stringMember(payload, QLatin1String("prompt"));
        state.tool.reset();
        outcome.refreshIndex = true;
    } else if (event == QLatin1String("PreToolUse") || event == QLatin1String("PostToolUse")) {
        state.status = SessionStatus::working;
        if (const auto toolName = stringMember(payload, QLatin1String("tool_name")))
            state.tool = describeTool(*toolName, toolInput(payload));
        outcome.dropSessionPrompts = event == QLatin1String("PostToolUse");
    } else if (event == QLatin1String("Notification")) {
        const QString message = stringMember(payload, QLatin1String("message")).value_or(QString());
        state.message = message;
        if (message.toLower().contains(QLatin1String("permission"))) {
            state.status = SessionStatus::needsYou;
        } else {
            state.status = SessionStatus::idle;
            outcome.line = Activity::waiting(folder, message, now);
        }
    } else if (event == QLatin1String("Stop")) {
        state.status = SessionStatus::idle;
        state.tool.reset();
        outcome.refreshIndex = true;
    } else if (event == QLatin1String("SessionEnd")) {
        state.status = SessionStatus::done;
    }
    return outcome;
}

PermissionPrompt readPermission(const QJsonObject &payload)
{
    PermissionPrompt prompt;
    prompt.sessionId = sessionId(payload).value_or(QString());
    prompt.cwd = stringMember(payload, QLatin1String("cwd")).value_or(QString());
    prompt.toolName = stringMember(payload, QLatin1String("tool_name")).value_or(defaultToolName);
    const QJsonObject input = toolInput(payload);
    if (const auto command = stringMember(input, QLatin1String("command")))
        prompt.summary = QLatin1String("$ ") + *command;
    else
        prompt.summary = describeTool(prompt.toolName, input);
    prompt.ruleKey = prompt.toolName + QLatin1Char('|') + identifyingInput(prompt.toolName, input);
    return prompt;
}

std::pair<QString, QString> sessionAndTool(const QJsonObject &payload)
{
    return {sessionId(payload).value_or(QString()),
            stringMember(payload, QLatin1String("tool_name")).value_or(defaultToolName)};
}

} // namespace HookHandling
