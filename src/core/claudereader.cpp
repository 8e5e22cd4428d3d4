#include "core/claudereader.h"

#include "core/indextimestamp.h"
#include "core/indextoollabel.h"

#include <QUuid>

#include <limits>

using namespace IndexJson;

RecentKeys::RecentKeys(const FileState &state) : m_keys(state.recentIds.toList()), m_counts(state.recentCounts)
{
    // Keys kept without their counts are treated as counted in full.
    constexpr qint64 full = std::numeric_limits<qint64>::max();
    m_counts.resize(m_keys.size(), TokenCounts{full, full, full, full});
    m_index.reserve(m_keys.size());
    for (qsizetype i = 0; i < m_keys.size(); ++i)
        m_index.insert(m_keys[i], i);
}

TokenCounts *RecentKeys::find(const QByteArray &key)
{
    const auto it = m_index.constFind(key);
    return it == m_index.constEnd() ? nullptr : &m_counts[*it];
}

void RecentKeys::insert(const QByteArray &key, const TokenCounts &counts)
{
    if (m_index.contains(key))
        return;
    m_index.insert(key, m_keys.size());
    m_keys.append(key);
    m_counts.append(counts);
}

void RecentKeys::writeBack(FileState &state) const
{
    const qsizetype from = qMax<qsizetype>(0, m_keys.size() - kept);
    state.recentIds = KeyList(m_keys.mid(from));
    state.recentCounts = m_counts.mid(from);
}

namespace {

qint64 countOrZero(Object usage, std::string_view key)
{
    return integer(usage, key).value_or(0);
}

qint64 total(const TokenCounts &c)
{
    using IndexReading::saturatingAdd;
    return saturatingAdd(saturatingAdd(c.input, c.output), saturatingAdd(c.cacheRead, c.cacheWrite));
}

QByteArray usageKey(Object message, Object line)
{
    QByteArray key;
    if (const auto id = string(message, "id"))
        key = QByteArray(id->data(), qsizetype(id->size()));
    else
        key = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    if (const auto requestId = string(line, "requestId"))
        key.append(requestId->data(), qsizetype(requestId->size()));
    return key;
}

// Counts the usage of an assistant message once per key. The agent writes
// growing snapshots of one response under one message id and request id, so
// each token field of a key is counted at the largest value any of its lines
// carried: a repeated key adds each field's growth over what was counted, and a
// later line never lowers a field. A key first seen with all counts zero is
// therefore counted in full by a later line that carries them.
void countUsage(Object line, Object message, const QString &model, std::optional<Date> date, FileState &state,
                RecentKeys &keys, LineContext &context)
{
    const auto usage = object(message, "usage");
    if (!usage)
        return;
    const QByteArray key = usageKey(message, line);
    const TokenCounts counts{countOrZero(*usage, "input_tokens"), countOrZero(*usage, "output_tokens"),
                             countOrZero(*usage, "cache_read_input_tokens"),
                             countOrZero(*usage, "cache_creation_input_tokens")};
    TokenCounts added;
    if (TokenCounts *counted = keys.find(key)) {
        using IndexReading::growth;
        added = TokenCounts{growth(counts.input, counted->input), growth(counts.output, counted->output),
                            growth(counts.cacheRead, counted->cacheRead),
                            growth(counts.cacheWrite, counted->cacheWrite)};
        counted->input = qMax(counted->input, counts.input);
        counted->output = qMax(counted->output, counts.output);
        counted->cacheRead = qMax(counted->cacheRead, counts.cacheRead);
        counted->cacheWrite = qMax(counted->cacheWrite, counts.cacheWrite);
        if (total(added) < 1)
            return;
    } else {
        keys.insert(key, counts);
        if (total(counts) < 1)
            return;
        added = counts;
    }
    const double cost = Pricing::cost(context.rate(model), added.input, added.output, added.cacheRead,
                                      added.cacheWrite);
    IndexReading::addUsage(state, model, added, cost, date, context);
}

void applyTodos(Object input, FileSummary &summary)
{
    const auto todos = ClaudeReader::objectList(member(input, "todos"));
    if (!todos)
        return;
    QList<TodoItem> items;
    for (const Object entry : *todos) {
        const auto content = string(entry, "content");
        if (!content)
            continue;
        const auto status = string(entry, "status");
        items.append(TodoItem{text(*content), status ? text(*status) : QStringLiteral("pending")});
    }
    summary.todos = items;
}

void handleContent(Object message, FileSummary &summary)
{
    const auto blocks = ClaudeReader::objectList(member(message, "content"));
    if (!blocks)
        return;
    for (const Object block : *blocks) {
        const auto type = string(block, "type");
        if (!type)
            continue;
        if (*type == "text") {
            const auto body = string(block, "text");
            if (body && !body->empty()) {
                summary.lastMessage = text(*body);
                summary.lastEventKind = QStringLiteral("text");
                summary.currentTool.reset();
            }
        } else if (*type == "tool_use") {
            const auto nameBytes = string(block, "name");
            const QString name = nameBytes ? text(*nameBytes) : QStringLiteral("Tool");
            const auto inputObject = object(block, "input");
            const ToolInput input = inputObject ? ToolInput::from(*inputObject) : ToolInput{};
            summary.currentTool = IndexToolLabel::describe(name, input);
            summary.lastEventKind = QStringLiteral("tool");
            if (inputObject && nameBytes) {
                ClaudeReader::countEdits(*nameBytes, *inputObject, summary);
                if (*nameBytes == "TodoWrite")
                    applyTodos(*inputObject, summary);
            }
        }
    }
}

void handleUser(Object line, std::optional<Date> date, FileSummary &summary)
{
    if (isTrue(line, "isMeta"))
        return;
    const auto message = object(line, "message");
    if (!message)
        return;
    IndexReading::touch(summary, date);
    if (const auto prompt = ClaudeReader::userText(member(*message, "content"))) {
        summary.lastPrompt = prompt;
        if (!summary.firstPrompt)
            summary.firstPrompt = prompt;
        summary.lastEventKind = QStringLiteral("user");
        summary.currentTool.reset();
    } else {
        summary.lastEventKind = QStringLiteral("tool_result");
    }
}

void handleAssistant(Object line, std::optional<Date> date, FileState &state, RecentKeys &keys,
                     LineContext &context)
{
    const auto message = object(line, "message");
    if (!message)
        return;
    FileSummary &summary = state.summary;
    IndexReading::touch(summary, date);
    const auto modelBytes = string(*message, "model");
    const QString &model = context.model(modelBytes ? *modelBytes : std::string_view("unknown"));
    if (model != QLatin1String("<synthetic>")) {
        summary.model = model;
        countUsage(line, *message, model, date, state, keys, context);
    }
    handleContent(*message, summary);
}

} // namespace

namespace ClaudeReader {

std::optional<QList<Object>> objectList(std::optional<Element> value)
{
    Array array;
    if (!value || value->get_array().get(array) != simdjson::SUCCESS)
        return std::nullopt;
    QList<Object> objects;
    for (const Element element : array) {
        Object item;
        if (element.get_object().get(item) != simdjson::SUCCESS)
            return std::nullopt;
        objects.append(item);
    }
    return objects;
}

void handleLine(Object line, FileState &state, RecentKeys &keys, LineContext &context)
{
    FileSummary &summary = state.summary;
    const std::string_view type = string(line, "type").value_or(std::string_view());
    if (summary.sessionId.isEmpty()) {
        if (const auto sessionId = string(line, "sessionId"))
            summary.sessionId = text(*sessionId);
    }
    if (const auto cwd = string(line, "cwd"); cwd && !cwd->empty())
        context.assignCwd(summary.cwd, *cwd);
    if (const auto branch = string(line, "gitBranch"); branch && !branch->empty() && *branch != "HEAD")
        context.assignBranch(summary.branch, *branch);
    const auto timestamp = string(line, "timestamp");
    const std::optional<Date> date = timestamp ? IndexTimestamp::parse(*timestamp) : std::nullopt;

    if (type == "custom-title") {
        const auto title = string(line, "customTitle");
        summary.customTitle = title ? std::optional<QString>(text(*title)) : std::nullopt;
    } else if (type == "agent-name") {
        const auto name = string(line, "agentName");
        summary.agentName = name ? std::optional<QString>(text(*name)) : std::nullopt;
    } else if (type == "summary") {
        if (!summary.agentName) {
            if (const auto name = string(line, "summary"))
                summary.agentName = text(*name);
        }
    } else if (type == "user") {
        handleUser(line, date, summary);
    } else if (type == "assistant") {
        handleAssistant(line, date, state, keys, context);
    }
}

std::optional<QString> userText(std::optional<Element> content)
{
    QString words;
    std::string_view plain;
    if (content && content->get_string().get(plain) == simdjson::SUCCESS) {
        words = text(plain);
    } else if (const auto blocks = objectList(content)) {
        QStringList parts;
        for (const Object block : *blocks) {
            const auto type = string(block, "type");
            if (type && *type == "tool_result")
                return std::nullopt;
            if (type && *type == "text") {
                if (const auto body = string(block, "text"))
                    parts.append(text(*body));
            }
        }
        words = parts.join(QLatin1Char('\n'));
    } else {
        return std::nullopt;
    }
    return ownWords(words);
}

std::optional<QString> ownWords(const QString &text)
{
    QString words = text.trimmed();
    if (words.isEmpty() || words.startsWith(QLatin1Char('<')) || words.startsWith(QLatin1String("Caveat:"))
        || words.startsWith(QLatin1String("[Request interrupted")))
        return std::nullopt;
    return words;
}

qint64 lines(std::optional<Element> value)
{
    std::string_view body;
    if (!value || value->get_string().get(body) != simdjson::SUCCESS || body.empty())
        return 0;
    qint64 count = 1;
    for (size_t i = 0; i < body.size(); ++i) {
        // A carriage return and line feed form one character, which is no split point.
        if (body[i] == '\n' && (i == 0 || body[i - 1] != '\r'))
            ++count;
    }
    return count;
}

void countEdits(std::string_view toolName, Object input, FileSummary &summary)
{
    using IndexReading::saturatingAdd;
    if (toolName == "Edit") {
        summary.linesAdded = saturatingAdd(summary.linesAdded, lines(member(input, "new_string")));
        summary.linesRemoved = saturatingAdd(summary.linesRemoved, lines(member(input, "old_string")));
    } else if (toolName == "MultiEdit") {
        for (const Object edit : objectList(member(input, "edits")).value_or(QList<Object>())) {
            summary.linesAdded = saturatingAdd(summary.linesAdded, lines(member(edit, "new_string")));
            summary.linesRemoved = saturatingAdd(summary.linesRemoved, lines(member(edit, "old_string")));
        }
    } else if (toolName == "Write") {
        summary.linesAdded = saturatingAdd(summary.linesAdded, lines(member(input, "content")));
    }
}

} // namespace ClaudeReader
