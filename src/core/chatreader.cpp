#include "core/chatreader.h"

#include "core/claudereader.h"
#include "core/codexreader.h"
#include "core/indexjson.h"
#include "core/indextimestamp.h"
#include "core/lineparser.h"

#include <QFile>

#include <simdjson.h>

#include <cstring>

using namespace IndexJson;

namespace {

// Codex writes a message as an event, as a completed item (current versions), or
// in some versions as both.
enum class Form { event, item };

class Conversation
{
public:
    void add(ChatEntry::Role role, const QString &text, std::optional<Date> date, Form form = Form::event)
    {
        // The other form of the message just added is the same message written twice.
        if (m_lastForm && *m_lastForm != form && m_lastRole == role && m_lastText == text)
            return;
        flushTools();
        m_entries.append(ChatEntry{QUuid::createUuid(), role, text, date});
        m_lastForm = form;
        m_lastRole = role;
        m_lastText = text;
    }
    void addToolCall() { ++m_pendingTools; }
    void flushTools()
    {
        if (m_pendingTools == 0)
            return;
        m_entries.append(ChatEntry{QUuid::createUuid(), ChatEntry::Role::tools, QString::number(m_pendingTools),
                                   std::nullopt});
        m_pendingTools = 0;
    }
    QList<ChatEntry> finish()
    {
        flushTools();
        return m_entries;
    }

private:
    QList<ChatEntry> m_entries;
    qint64 m_pendingTools = 0;
    std::optional<Form> m_lastForm;
    ChatEntry::Role m_lastRole = ChatEntry::Role::user;
    QString m_lastText;
};

void claudeLine(Object line, std::optional<Date> date, Conversation &conversation)
{
    const auto message = object(line, "message");
    if (!message)
        return;
    const std::string_view type = string(line, "type").value_or(std::string_view());
    if (type == "user") {
        if (isTrue(line, "isMeta"))
            return;
        if (const auto words = ClaudeReader::userText(member(*message, "content")))
            conversation.add(ChatEntry::Role::user, *words, date);
    } else if (type == "assistant") {
        const auto blocks = ClaudeReader::objectList(member(*message, "content"));
        if (!blocks)
            return;
        for (const Object block : *blocks) {
            const auto blockType = string(block, "type");
            if (!blockType)
                continue;
            if (*blockType == "text") {
                if (const auto body = string(block, "text"); body && !body->empty())
                    conversation.add(ChatEntry::Role::assistant, text(*body), date);
            } else if (*blockType == "tool_use") {
                conversation.addToolCall();
            }
        }
    }
}

void codexLine(Object line, std::optional<Date> date, Conversation &conversation)
{
    const auto payload = object(line, "payload");
    const auto ptype = payload ? string(*payload, "type") : std::nullopt;
    if (!ptype)
        return;
    const std::string_view type = string(line, "type").value_or(std::string_view());
    if (type == "event_msg" && *ptype == "item_completed") {
        if (const auto words = CodexReader::itemText(*payload, "UserMessage"))
            conversation.add(ChatEntry::Role::user, *words, date, Form::item);
        else if (const auto reply = CodexReader::itemText(*payload, "AgentMessage"))
            conversation.add(ChatEntry::Role::assistant, *reply, date, Form::item);
    } else if (type == "event_msg") {
        const auto message = string(*payload, "message");
        if (!message || message->empty())
            return;
        if (*ptype == "user_message")
            conversation.add(ChatEntry::Role::user, text(*message), date);
        else if (*ptype == "agent_message")
            conversation.add(ChatEntry::Role::assistant, text(*message), date);
    } else if (type == "response_item") {
        if (*ptype == "function_call" || *ptype == "custom_tool_call" || *ptype == "local_shell_call")
            conversation.addToolCall();
    }
}

} // namespace

namespace ChatReader {

QList<ChatEntry> read(const QString &path, AgentKind agent)
{
    simdjson::padded_string bytes;
    if (simdjson::padded_string::load(QFile::encodeName(path).toStdString()).get(bytes) != simdjson::SUCCESS)
        return {};
    LineParser parser;
    Conversation conversation;
    const char *end = bytes.data() + bytes.size();
    for (const char *start = bytes.data(); start < end;) {
        const char *newline = static_cast<const char *>(std::memchr(start, '\n', size_t(end - start)));
        const char *lineEnd = newline ? newline : end;
        const size_t length = size_t(lineEnd - start);
        simdjson::dom::element root;
        simdjson::dom::object line;
        if (length > 0 && length <= longestLine && parser.parse(start, length, true, root) == simdjson::SUCCESS
            && root.get_object().get(line) == simdjson::SUCCESS) {
            const auto timestamp = string(line, "timestamp");
            const std::optional<Date> date = timestamp ? IndexTimestamp::parse(*timestamp) : std::nullopt;
            if (agent == AgentKind::claude)
                claudeLine(line, date, conversation);
            else
                codexLine(line, date, conversation);
        }
        start = lineEnd + 1;
    }
    return conversation.finish();
}

} // namespace ChatReader
