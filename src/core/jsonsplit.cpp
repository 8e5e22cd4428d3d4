/*
 * Cuts the text of an object into views of each member's key, value and whole span, in text order
 * and with duplicate keys kept. Nothing is copied, so the text's storage must outlive the result.
 * A forward-only cursor does the work: next() consumes a matching character, peek() only tests for
 * it, and both skip white space first. The skip methods expect the cursor on the opening
 * character, which objectOfObjects ensures with peek().
 */
#include "core/jsonsplit.h"

#include <cstring>

namespace JsonSplit {

namespace {

class Scanner
{
public:
    explicit Scanner(std::string_view text) : m_at(text.data()), m_end(text.data() + text.size()) { }

    const char *at() const { return m_at; }
    bool atEnd()
    {
        skipSpace();
        return m_at == m_end;
    }
    bool next(char c)
    {
        skipSpace();
        if (m_at == m_end || *m_at != c)
            return false;
        ++m_at;
        return true;
    }
    bool peek(char c)
    {
        skipSpace();
        return m_at != m_end && *m_at == c;
    }

    // At an opening quote: moves just past the closing one.
    bool skipString()
    {
        ++m_at;
        for (;;) {
            const auto *quote = static_cast<const char *>(std::memchr(m_at, '"', size_t(m_end - m_at)));
            if (!quote)
                return false;
            // A quote is escaped only by an odd number of backslashes right before it: \" goes on
            // with the string, \\" ends it. The count stops at m_at, so it cannot run back past
            // the opening quote or an escaped quote already passed.
            size_t backslashes = 0;
            for (const char *c = quote - 1; c >= m_at && *c == '\\'; --c)
                ++backslashes;
            m_at = quote + 1;
            if (backslashes % 2 == 0)
                return true;
        }
    }

    // At an opening brace: moves just past its matching brace. Brackets of
    // either kind count alike; parsing the piece later rejects a mismatch.
    bool skipNested()
    {
        int depth = 0;
        while (m_at != m_end) {
            switch (*m_at) {
            case '"':
                if (!skipString())
                    return false;
                // skipString already stands past the closing quote, so the step at the loop's end
                // must be left out. Skipping strings whole keeps a brace inside one, as in
                // {"a":"}"}, from changing the depth.
                continue;
            case '{':
            case '[':
                ++depth;
                break;
            case '}':
            case ']':
                if (--depth == 0) {
                    ++m_at;
                    return true;
                }
                break;
            default:
                break;
            }
            ++m_at;
        }
        return false;
    }

private:
    void skipSpace()
    {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }

    const char *m_at;
    const char *m_end;
};

std::string_view between(const char *from, const char *to)
{
    return std::string_view(from, size_t(to - from));
}

} // namespace

std::optional<std::vector<Member>> objectOfObjects(std::string_view text)
{
    Scanner scanner(text);
    if (!scanner.next('{'))
        return std::nullopt;
    std::vector<Member> members;
    // An empty object gives an empty list, not a failure. After a comma the loop demands another
    // key, so a trailing comma is refused.
    if (!scanner.next('}')) {
        do {
            if (!scanner.peek('"'))
                return std::nullopt;
            const char *keyStart = scanner.at();
            if (!scanner.skipString())
                return std::nullopt;
            const char *keyEnd = scanner.at();
            if (!scanner.next(':') || !scanner.peek('{'))
                return std::nullopt;
            const char *valueStart = scanner.at();
            if (!scanner.skipNested())
                return std::nullopt;
            // For {"a" : {}} the key is "a" with its quotes, the value is {} and whole is "a" : {}
            // with the inner spaces.
            members.push_back({between(keyStart, keyEnd), between(valueStart, scanner.at()),
                               between(keyStart, scanner.at())});
        } while (scanner.next(','));
        if (!scanner.next('}'))
            return std::nullopt;
    }
    if (!scanner.atEnd())
        return std::nullopt;
    return members;
}

} // namespace JsonSplit
