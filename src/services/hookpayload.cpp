/*
 * Gets JSON out of a request body in two ways: a full parse, or a quick look for one top-level
 * string. The quick look moves an index over the raw bytes, key by key, and does not check that
 * the skipped values are valid JSON. It can therefore find the string in a body that the full
 * parse rejects.
 */
#include "services/hookpayload.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstring>

namespace HookPayload {

QJsonObject read(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    return document.isObject() ? document.object() : QJsonObject();
}

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool endsScalar(char c)
{
    return isSpace(c) || c == ',' || c == '}' || c == ']';
}

// Steps through JSON text without building values. Positions past the end
// or at a fault are -1.
class JsonSteps
{
public:
    explicit JsonSteps(QByteArrayView text) : m_text(text) {}

    // A -1 passes straight through, so steps can be chained and only the last result tested.
    // Reaching the end of the text also gives -1.
    qsizetype space(qsizetype at) const
    {
        while (at >= 0 && at < m_text.size() && isSpace(m_text[at]))
            ++at;
        return at < m_text.size() ? at : -1;
    }
    bool is(qsizetype at, char c) const { return at >= 0 && at < m_text.size() && m_text[at] == c; }

    // From an opening quote to just past its closing one; a quote counts as
    // escaped after an odd run of backslashes.
    qsizetype string(qsizetype at) const
    {
        if (!is(at, '"'))
            return -1;
        for (qsizetype from = at + 1;;) {
            const void *found = std::memchr(m_text.data() + from, '"', size_t(m_text.size() - from));
            if (!found)
                return -1;
            const qsizetype quote = static_cast<const char *>(found) - m_text.data();
            qsizetype slashes = 0;
            // Needs no lower bound: the walk back stops at the opening quote at the latest. One
            // backslash before a quote escapes it; two are an escaped backslash, and the quote
            // closes the string.
            while (m_text[quote - 1 - slashes] == '\\')
                ++slashes;
            if (slashes % 2 == 0)
                return quote + 1;
            from = quote + 1;
        }
    }

    // Just past one value of any kind.
    qsizetype value(qsizetype at) const
    {
        if (is(at, '"'))
            return string(at);
        if (is(at, '{') || is(at, '['))
            return container(at);
        // A number or word ends at a space, comma or closing bracket, or at the end of the text.
        while (at >= 0 && at < m_text.size() && !endsScalar(m_text[at]))
            ++at;
        return at;
    }

private:
    qsizetype container(qsizetype at) const
    {
        // Both bracket kinds share one counter, and strings are skipped whole so that brackets
        // inside them do not count. In [1,{"a":"]"}] the depth goes 1, 2, 1, 0.
        int depth = 0;
        while (at >= 0 && at < m_text.size()) {
            const char c = m_text[at];
            if (c == '"') {
                at = string(at);
                continue;
            }
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return at + 1;
            ++at;
        }
        return -1;
    }

    QByteArrayView m_text;
};

} // namespace

std::optional<QString> peekSessionId(QByteArrayView body)
{
    const JsonSteps steps(body);
    qsizetype at = steps.space(0);
    if (!steps.is(at, '{'))
        return std::nullopt;
    at = steps.space(at + 1);
    while (steps.is(at, '"')) {
        const qsizetype keyEnd = steps.string(at);
        const qsizetype colon = steps.space(keyEnd);
        if (!steps.is(colon, ':'))
            return std::nullopt;
        const qsizetype valueStart = steps.space(colon + 1);
        const qsizetype valueEnd = steps.value(valueStart);
        if (valueEnd < 0)
            return std::nullopt;
        // Compares the key as written, quotes included. A "session_id" with a value other than a
        // string is stepped over and the scan goes on.
        if (body.sliced(at, keyEnd - at) == QByteArrayView("\"session_id\"") && steps.is(valueStart, '"')) {
            const QByteArrayView quoted = body.sliced(valueStart, valueEnd - valueStart);
            if (!quoted.contains('\\'))
                return QString::fromUtf8(quoted.sliced(1, quoted.size() - 2));
            // Escapes are rare in an id: the JSON reader decodes them.
            const QJsonDocument one = QJsonDocument::fromJson("[" + quoted.toByteArray() + "]");
            // If the decoding fails, this gives an empty string, not none.
            return one.array().at(0).toString();
        }
        at = steps.space(valueEnd);
        if (!steps.is(at, ','))
            return std::nullopt;
        // After a trailing comma this lands on the closing brace, which ends the loop with none.
        at = steps.space(at + 1);
    }
    return std::nullopt;
}

} // namespace HookPayload
