#include "core/codexreader.h"

#include "core/claudereader.h"
#include "core/indextimestamp.h"
#include "core/indextoollabel.h"
#include "core/lineparser.h"
#include "core/textutil.h"

#include <QStringList>

using namespace IndexJson;

namespace {

std::optional<Date> dateOf(Object object)
{
    const auto timestamp = string(object, "timestamp");
    return timestamp ? IndexTimestamp::parse(*timestamp) : std::nullopt;
}

// The strings of value joined by single spaces, when it is an array of strings only.
std::optional<QString> joinedStrings(std::optional<Element> value)
{
    Array array;
    if (!value || value->get_array().get(array) != simdjson::SUCCESS)
        return std::nullopt;
    QStringList parts;
    for (const Element element : array) {
        const auto part = string(element);
        if (!part)
            return std::nullopt;
        parts.append(text(*part));
    }
    return parts.join(QLatin1Char(' '));
}

// A command given as a string, or as a list of strings joined by single spaces.
std::optional<QString> commandText(std::optional<Element> value)
{
    if (const auto plain = value ? string(*value) : std::nullopt)
        return text(*plain);
    return joinedStrings(value);
}

void handleSessionMeta(Object payload, std::optional<Date> lineDate, FileSummary &summary, LineContext &context)
{
    if (const auto id = string(payload, "id"))
        summary.sessionId = text(*id);
    else if (const auto sessionId = string(payload, "session_id"))
        summary.sessionId = text(*sessionId);
    if (const auto cwd = string(payload, "cwd"))
        context.assignCwd(summary.cwd, *cwd);
    if (const auto git = object(payload, "git")) {
        if (const auto branch = string(*git, "branch"))
            context.assignBranch(summary.branch, *branch);
    }
    const std::optional<Date> payloadDate = dateOf(payload);
    IndexReading::touch(summary, payloadDate ? payloadDate : lineDate);
}

// Input, cached input and output tokens of a usage object; missing or not an integer counts as 0.
QList<qint64> runningCounts(Object usage)
{
    return {integer(usage, "input_tokens").value_or(0), integer(usage, "cached_input_tokens").value_or(0),
            integer(usage, "output_tokens").value_or(0)};
}

// The response's own counts, only when the object carries all three: an empty
// or partial one says nothing about how much of the running total is new.
std::optional<QList<qint64>> ownCounts(std::optional<Object> usage)
{
    if (!usage)
        return std::nullopt;
    const auto input = integer(*usage, "input_tokens");
    const auto cached = integer(*usage, "cached_input_tokens");
    const auto output = integer(*usage, "output_tokens");
    if (!input || !cached || !output)
        return std::nullopt;
    return QList<qint64>{*input, *cached, *output};
}

void handleTokenCount(Object payload, std::optional<Date> date, FileState &state, LineContext &context)
{
    FileSummary &summary = state.summary;
    const auto info = object(payload, "info");
    const auto totals = info ? object(*info, "total_token_usage") : std::nullopt;
    if (totals) {
        const QList<qint64> current = runningCounts(*totals);
        QList<qint64> previous = state.codexPrev.value_or(QList<qint64>{0, 0, 0});
        previous.resize(3, 0);
        // A file's first report counts only its own response when
        // last_token_usage carries its counts: a forked session's first running
        // totals include its parent's usage, which the parent's file already
        // counted. When that object is missing, empty or partial, the first
        // running totals count whole. Later reports count the rise of the totals.
        const auto own = state.codexPrev ? std::nullopt : ownCounts(object(*info, "last_token_usage"));
        if (own) {
            for (qsizetype i = 0; i < 3; ++i)
                previous[i] = current[i] - qMin(qMax<qint64>(0, (*own)[i]), qMax<qint64>(0, current[i]));
        }
        using IndexReading::growth;
        const qint64 inputDelta = growth(current[0], previous[0]);
        const qint64 cachedDelta = growth(current[1], previous[1]);
        const qint64 outputDelta = growth(current[2], previous[2]);
        state.codexPrev = current;
        const qint64 uncached = qMax<qint64>(0, inputDelta - cachedDelta);
        if (uncached > 0 || outputDelta > 0 || cachedDelta > 0) {
            const QString model = summary.model.value_or(QStringLiteral("gpt-5"));
            const double cost = Pricing::cost(context.rate(model), uncached, outputDelta, cachedDelta, 0);
            IndexReading::addUsage(state, model, TokenCounts{uncached, outputDelta, cachedDelta, 0}, cost, date,
                                   context);
        }
    }

    const auto limits = member(payload, "rate_limits");
    const auto limitsObject = limits ? object(*limits) : std::nullopt;
    if (!limitsObject)
        return;
    // The server may report other limit families beside Codex's own; their
    // windows are not the ones the gauges show.
    if (const auto family = member(*limitsObject, "limit_id"); family && !family->is_null()) {
        const auto name = string(*family);
        if (!name || *name != "codex")
            return;
    }
    state.limits = RateLimits{CodexReader::window(member(*limitsObject, "primary")),
                              CodexReader::window(member(*limitsObject, "secondary")),
                              date ? *date : context.now()};
}

void handleEvent(std::string_view ptype, Object payload, std::optional<Date> date, FileState &state,
                 LineContext &context)
{
    FileSummary &summary = state.summary;
    IndexReading::touch(summary, date);
    if (ptype == "user_message") {
        if (const auto message = string(payload, "message")) {
            const QString prompt = text(*message).trimmed();
            if (!prompt.isEmpty()) {
                summary.lastPrompt = prompt;
                if (!summary.firstPrompt)
                    summary.firstPrompt = prompt;
                summary.lastEventKind = QStringLiteral("user");
            }
        }
    } else if (ptype == "item_completed") {
        // Rollouts written page by page carry their messages only as completed items.
        if (const auto prompt = CodexReader::itemText(payload, "UserMessage")) {
            summary.lastPrompt = prompt;
            if (!summary.firstPrompt)
                summary.firstPrompt = prompt;
        } else if (const auto reply = CodexReader::itemText(payload, "AgentMessage")) {
            summary.lastMessage = reply;
            summary.lastEventKind = QStringLiteral("text");
        }
    } else if (ptype == "agent_message") {
        if (const auto message = string(payload, "message"); message && !message->empty()) {
            summary.lastMessage = text(*message);
            summary.lastEventKind = QStringLiteral("text");
        }
    } else if (ptype == "task_started") {
        summary.lastEventKind = QStringLiteral("working");
    } else if (ptype == "task_complete" || ptype == "turn_aborted") {
        if (const auto last = string(payload, "last_agent_message"); last && !last->empty())
            summary.lastMessage = text(*last);
        summary.lastEventKind = QStringLiteral("complete");
        summary.currentTool.reset();
    } else if (ptype == "token_count") {
        handleTokenCount(payload, date, state, context);
    }
}

// The parsed "arguments" of a tool call, when they hold a JSON object.
thread_local LineParser argumentsParser;

void handleToolCall(Object payload, std::optional<Date> date, FileSummary &summary)
{
    IndexReading::touch(summary, date);
    const auto nameBytes = string(payload, "name");
    const QString name = nameBytes ? text(*nameBytes) : QStringLiteral("tool");
    ToolInput input;
    bool inputEmpty = true;
    if (const auto arguments = string(payload, "arguments")) {
        Element parsed;
        Object object;
        if (argumentsParser.parse(arguments->data(), arguments->size(), false, parsed) == simdjson::SUCCESS
            && parsed.get_object().get(object) == simdjson::SUCCESS) {
            input = ToolInput::from(object);
            // The shell tool names its command "cmd" in current versions.
            if (const auto command = commandText(member(object, "command")))
                input.command = command;
            else if (const auto cmd = commandText(member(object, "cmd")))
                input.command = cmd;
            inputEmpty = object.size() == 0;
        }
    }
    if (inputEmpty) {
        if (const auto raw = string(payload, "input"))
            input.command = text(*raw);
    }
    summary.currentTool = IndexToolLabel::describe(name, input);
    summary.lastEventKind = QStringLiteral("tool");
}

void handleLocalShellCall(Object payload, FileSummary &summary)
{
    const auto action = object(payload, "action");
    const auto command = action ? joinedStrings(member(*action, "command")) : std::nullopt;
    if (!command)
        return;
    summary.currentTool = QStringLiteral("$ ") + TextUtil::truncated(*command, 90);
    summary.lastEventKind = QStringLiteral("tool");
}

} // namespace

namespace CodexReader {

std::optional<QString> itemText(Object payload, std::string_view itemType)
{
    const auto item = object(payload, "item");
    const auto type = item ? string(*item, "type") : std::nullopt;
    if (!type || *type != itemType)
        return std::nullopt;
    const auto blocks = ClaudeReader::objectList(member(*item, "content"));
    if (!blocks)
        return std::nullopt;
    QStringList parts;
    for (const Object block : *blocks) {
        if (const auto body = string(block, "text"))
            parts.append(text(*body));
    }
    QString joined = parts.join(QLatin1Char('\n'));
    if (joined.isEmpty())
        return std::nullopt;
    return joined;
}

std::optional<RateWindow> window(std::optional<Element> value)
{
    const auto object = value ? IndexJson::object(*value) : std::nullopt;
    if (!object)
        return std::nullopt;
    const auto used = number(*object, "used_percent");
    if (!used)
        return std::nullopt;
    RateWindow result;
    result.usedPercent = *used;
    if (const auto resets = number(*object, "resets_at"))
        result.resetsAt = Date::fromUnix(*resets);
    result.windowMinutes = integer(*object, "window_minutes").value_or(0);
    return result;
}

void handleLine(Object line, FileState &state, LineContext &context)
{
    const auto payload = object(line, "payload");
    if (!payload)
        return;
    const std::optional<Date> date = dateOf(line);
    const std::string_view type = string(line, "type").value_or(std::string_view());
    const std::string_view ptype = string(*payload, "type").value_or(std::string_view());
    FileSummary &summary = state.summary;
    if (type == "session_meta") {
        handleSessionMeta(*payload, date, summary, context);
    } else if (type == "turn_context") {
        if (const auto model = string(*payload, "model"))
            summary.model = context.model(*model);
        if (const auto cwd = string(*payload, "cwd"))
            context.assignCwd(summary.cwd, *cwd);
    } else if (type == "event_msg") {
        handleEvent(ptype, *payload, date, state, context);
    } else if (type == "response_item") {
        if (ptype == "function_call" || ptype == "custom_tool_call")
            handleToolCall(*payload, date, summary);
        else if (ptype == "local_shell_call")
            handleLocalShellCall(*payload, summary);
    }
}

} // namespace CodexReader
