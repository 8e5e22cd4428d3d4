#include "core/chatreader.h"

#include "core/claudereader.h"
#include "core/codexreader.h"
#include "core/indexjson.h"
#include "core/indextimestamp.h"
#include "core/lineparser.h"

#include <simdjson.h>

#include <algorithm>
#include <cstring>
#include <limits>

using namespace IndexJson;

namespace {

// Codex writes a message as an event, as a completed item (current versions), or
// in some versions as both.
enum class Form { event, item };

// What one transcript line says that the conversation shows.
struct Said
{
    bool toolCall = false;
    ChatEntry::Role role = ChatEntry::Role::user;
    QString text;
    std::optional<Date> date;
    Form form = Form::event;

    bool sameMessage(const Said &other) const { return role == other.role && text == other.text; }
};

class Conversation
{
public:
    // Goes on as if message had just been added.
    void continueAfter(const Said &message) { m_last = message; }
    void add(const Said &said)
    {
        if (said.toolCall) {
            ++m_pendingTools;
            return;
        }
        // The other form of the message just added is the same message written twice.
        if (m_last && m_last->form != said.form && m_last->sameMessage(said))
            return;
        flushTools();
        m_entries.append(ChatEntry{QUuid::createUuid(), said.role, said.text, said.date});
        m_last = said;
    }
    QList<ChatEntry> finish()
    {
        flushTools();
        return std::move(m_entries);
    }

private:
    void flushTools()
    {
        if (m_pendingTools == 0)
            return;
        m_entries.append(ChatEntry{QUuid::createUuid(), ChatEntry::Role::tools, QString::number(m_pendingTools),
                                   std::nullopt});
        m_pendingTools = 0;
    }

    QList<ChatEntry> m_entries;
    qint64 m_pendingTools = 0;
    std::optional<Said> m_last;
};

using SaidList = QList<Said>;

void message(SaidList &out, ChatEntry::Role role, QString text, std::optional<Date> date, Form form = Form::event)
{
    out.append(Said{false, role, std::move(text), date, form});
}

void toolCall(SaidList &out)
{
    out.append(Said{true});
}

void claudeLine(Object line, std::optional<Date> date, SaidList &out)
{
    const auto body = object(line, "message");
    if (!body)
        return;
    const std::string_view type = string(line, "type").value_or(std::string_view());
    if (type == "user") {
        if (isTrue(line, "isMeta"))
            return;
        if (const auto words = ClaudeReader::userText(member(*body, "content")))
            message(out, ChatEntry::Role::user, *words, date);
    } else if (type == "assistant") {
        const auto blocks = ClaudeReader::objectList(member(*body, "content"));
        if (!blocks)
            return;
        for (const Object block : *blocks) {
            const auto blockType = string(block, "type");
            if (!blockType)
                continue;
            if (*blockType == "text") {
                if (const auto words = string(block, "text"); words && !words->empty())
                    message(out, ChatEntry::Role::assistant, text(*words), date);
            } else if (*blockType == "tool_use") {
                toolCall(out);
            }
        }
    }
}

void codexLine(Object line, std::optional<Date> date, SaidList &out)
{
    const auto payload = object(line, "payload");
    const auto ptype = payload ? string(*payload, "type") : std::nullopt;
    if (!ptype)
        return;
    const std::string_view type = string(line, "type").value_or(std::string_view());
    if (type == "event_msg" && *ptype == "item_completed") {
        if (const auto words = CodexReader::itemText(*payload, "UserMessage"))
            message(out, ChatEntry::Role::user, *words, date, Form::item);
        else if (const auto reply = CodexReader::itemText(*payload, "AgentMessage"))
            message(out, ChatEntry::Role::assistant, *reply, date, Form::item);
    } else if (type == "event_msg") {
        const auto words = string(*payload, "message");
        if (!words || words->empty())
            return;
        if (*ptype == "user_message")
            message(out, ChatEntry::Role::user, text(*words), date);
        else if (*ptype == "agent_message")
            message(out, ChatEntry::Role::assistant, text(*words), date);
    } else if (type == "response_item") {
        if (*ptype == "function_call" || *ptype == "custom_tool_call" || *ptype == "local_shell_call")
            toolCall(out);
    }
}

// What the whole lines of a block say, in order. The block must be followed by
// simdjson's padding of readable bytes.
SaidList readLines(const char *data, qint64 size, AgentKind agent, LineParser &parser)
{
    SaidList said;
    const char *end = data + size;
    for (const char *start = data; start < end;) {
        const char *newline = static_cast<const char *>(std::memchr(start, '\n', size_t(end - start)));
        const char *lineEnd = newline ? newline : end;
        const size_t length = size_t(lineEnd - start);
        simdjson::dom::element root;
        simdjson::dom::object line;
        if (length > 0 && length <= ChatReader::longestLine
            && parser.parse(start, length, true, root) == simdjson::SUCCESS
            && root.get_object().get(line) == simdjson::SUCCESS) {
            const auto timestamp = string(line, "timestamp");
            const std::optional<Date> date = timestamp ? IndexTimestamp::parse(*timestamp) : std::nullopt;
            if (agent == AgentKind::claude)
                claudeLine(line, date, said);
            else
                codexLine(line, date, said);
        }
        start = lineEnd + 1;
    }
    return said;
}

// The conversation of what the lines read say. Lines read from the start of
// the file give the whole conversation. Otherwise the first messages read may
// belong with lines not read (a tool run that began earlier, a Codex message
// whose other form came before): the conversation then starts at the first
// message that differs from the one before it, which the whole read adds as
// well, with the same tool run before it; none when no message does.
std::optional<QList<ChatEntry>> conversationOf(const SaidList &said, bool fromStart)
{
    Conversation conversation;
    qsizetype from = 0;
    if (!fromStart) {
        qsizetype previous = -1;
        qsizetype at = 0;
        for (; at < said.size(); ++at) {
            if (said[at].toolCall)
                continue;
            if (previous >= 0 && !said[at].sameMessage(said[previous]))
                break;
            previous = at;
        }
        if (at == said.size())
            return std::nullopt;
        conversation.continueAfter(said[previous]);
        from = previous + 1;
    }
    for (qsizetype i = from; i < said.size(); ++i)
        conversation.add(said[i]);
    return conversation.finish();
}

// Reads a file's whole lines from its end towards its start, a piece at a
// time, each piece twice the one before up to ChatReader::largestPiece.
class BackwardLines
{
public:
    BackwardLines(const TranscriptFiles &files, const QString &path, qint64 piece)
        : m_files(files), m_path(path), m_piece(std::max<qint64>(2, piece))
    {
        if (const std::optional<qint64> size = files.size(path)) {
            m_lineEnd = *size;
            m_ok = true;
        }
    }

    bool ok() const { return m_ok; }
    // Everything from the file's start has been read.
    bool atStart() const { return m_ok && m_lineEnd == 0; }

    // What the next piece's whole lines say; false at the start of the file or
    // when a read fails.
    bool next(AgentKind agent, SaidList &said)
    {
        while (m_ok && m_lineEnd > 0) {
            const qint64 begin = std::max<qint64>(0, m_lineEnd - m_piece);
            const qint64 length = m_lineEnd - begin;
            m_buffer.resize(length + qint64(simdjson::SIMDJSON_PADDING));
            if (m_files.read(m_path, begin, m_buffer.data(), length) != length) {
                m_ok = false;
                return false;
            }
            // The piece's first line may have begun before it. A line feed in
            // its last byte ends the piece's last line, not that one.
            qint64 first = 0;
            if (begin > 0) {
                const void *feed = length > 1 ? std::memchr(m_buffer.constData(), '\n', size_t(length - 1)) : nullptr;
                if (!feed) {
                    // One line longer than the piece: take a larger one, or pass a line too long to be read.
                    if (length - 1 > qint64(ChatReader::longestLine))
                        m_lineEnd = startOfLine(begin);
                    else
                        m_piece *= 2;
                    continue;
                }
                first = static_cast<const char *>(feed) - m_buffer.constData() + 1;
            }
            said = readLines(m_buffer.constData() + first, length - first, agent, m_parser);
            m_lineEnd = begin + first;
            m_piece = std::min(m_piece * 2, std::max(m_piece, ChatReader::largestPiece));
            return true;
        }
        return false;
    }

private:
    // Where the line holding the byte before `before` starts.
    qint64 startOfLine(qint64 before)
    {
        QByteArray bytes;
        while (before > 0) {
            const qint64 begin = std::max<qint64>(0, before - ChatReader::largestPiece);
            bytes.resize(before - begin);
            if (m_files.read(m_path, begin, bytes.data(), bytes.size()) != bytes.size()) {
                m_ok = false;
                return before;
            }
            if (const void *feed = memrchr(bytes.constData(), '\n', size_t(bytes.size())))
                return begin + (static_cast<const char *>(feed) - bytes.constData()) + 1;
            before = begin;
        }
        return 0;
    }

    const TranscriptFiles &m_files;
    QString m_path;
    qint64 m_piece;
    qint64 m_lineEnd = 0; // the lines from here to the end have been read
    bool m_ok = false;
    QByteArray m_buffer;
    LineParser m_parser;
};

SaidList joined(const QList<SaidList> &newestFirst)
{
    SaidList all;
    for (auto piece = newestFirst.crbegin(); piece != newestFirst.crend(); ++piece)
        all.append(*piece);
    return all;
}

} // namespace

namespace ChatReader {

QList<ChatEntry> read(const QString &path, AgentKind agent)
{
    return read(TranscriptFiles::system(), path, agent);
}

QList<ChatEntry> read(const TranscriptFiles &files, const QString &path, AgentKind agent)
{
    return tail(files, path, agent, std::numeric_limits<qsizetype>::max(), largestPiece).entries;
}

Tail tail(const TranscriptFiles &files, const QString &path, AgentKind agent, qsizetype wanted, qint64 piece)
{
    BackwardLines lines(files, path, piece);
    if (!lines.ok() || wanted <= 0)
        return {};
    const bool everything = wanted == std::numeric_limits<qsizetype>::max();
    QList<SaidList> pieces; // newest first
    SaidList said;
    while (lines.next(agent, said)) {
        pieces.append(std::move(said));
        if (everything || lines.atStart())
            continue;
        const std::optional<QList<ChatEntry>> enough = conversationOf(joined(pieces), false);
        if (enough && enough->size() >= wanted) {
            Tail result;
            result.entries = enough->mid(enough->size() - wanted);
            result.older = true;
            return result;
        }
    }
    // A read that failed on the way (a file cut short meanwhile) keeps what it read.
    const bool atStart = lines.atStart();
    QList<ChatEntry> all = conversationOf(joined(pieces), atStart).value_or(QList<ChatEntry>());
    Tail result;
    result.older = !atStart || all.size() > wanted;
    result.entries = all.size() > wanted ? all.mid(all.size() - wanted) : std::move(all);
    return result;
}

} // namespace ChatReader
