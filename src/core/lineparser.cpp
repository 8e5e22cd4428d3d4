/*
 * Parses one JSON text with the reusable simdjson parser and, when simdjson reports a number
 * error, makes a second attempt on a rewritten copy. The rewrite is one left-to-right scan that
 * tells strings from bare numbers and touches only integers too large for 64 bits. Text between
 * such integers is copied in blocks, so a text without them costs a scan and no copy.
 */
#include "core/lineparser.h"

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether the digits (no sign, no leading zeros) exceed the largest magnitude
// simdjson reads as an integer of that sign.
bool beyond64Bits(std::string_view digits, bool negative)
{
    // The limits are the magnitudes of -2^63 and 2^64 - 1; a value equal to its limit still fits
    // and is left as it is.
    const std::string_view limit = negative ? std::string_view("9223372036854775808")
                                            : std::string_view("18446744073709551615");
    // Without leading zeros, more digits means a larger number, and at equal length comparing as
    // text gives the numeric order.
    if (digits.size() != limit.size())
        return digits.size() > limit.size();
    return digits > limit;
}

} // namespace

namespace JsonNumbers {

std::optional<std::string> widenBigIntegers(std::string_view text)
{
    // Decimal digits a double can hold without overflowing to infinity.
    constexpr size_t doubleDigits = 308;
    std::string out;
    size_t copied = 0; // text before this index is already in out
    bool inString = false;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (inString) {
            // Skipping the escaped character keeps \" from ending the string. A backslash at the
            // very end moves i past the size, which just ends the loop.
            if (c == '\\')
                i += 2;
            else {
                inString = c != '"';
                ++i;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            ++i;
            continue;
        }
        if (c != '-' && !isDigit(c)) {
            ++i;
            continue;
        }
        const size_t start = i;
        const bool negative = c == '-';
        if (negative)
            ++i;
        const size_t digitsStart = i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        const size_t digitsEnd = i;
        bool integral = true;
        // A fraction or exponent makes the number a double already, so all of it is consumed here
        // and left unchanged.
        while (i < text.size() && (isDigit(text[i]) || text[i] == '.' || text[i] == 'e' || text[i] == 'E'
                                   || text[i] == '+' || text[i] == '-')) {
            integral = false;
            ++i;
        }
        std::string_view digits = text.substr(digitsStart, digitsEnd - digitsStart);
        while (digits.size() > 1 && digits.front() == '0')
            digits.remove_prefix(1);
        if (!integral || digits.empty() || !beyond64Bits(digits, negative))
            continue;
        // Only a rewritten number flushes the pending text; numbers that are skipped stay in the
        // block for the next flush. 18446744073709551616 becomes 18446744073709551616.0.
        out.append(text.substr(copied, start - copied));
        if (digits.size() <= doubleDigits) {
            out.append(text.substr(start, digitsEnd - start));
            out.append(".0");
        } else {
            out.append(negative ? "-1e308" : "1e308");
        }
        copied = digitsEnd;
    }
    // A rewritten number ends at index 1 or later, so zero means nothing was replaced.
    if (copied == 0)
        return std::nullopt;
    out.append(text.substr(copied));
    return out;
}

} // namespace JsonNumbers

simdjson::error_code LineParser::parse(const char *data, size_t size, bool padded, simdjson::dom::element &out)
{
    const simdjson::error_code error = m_parser.parse(data, size, !padded).get(out);
    if (error != simdjson::NUMBER_ERROR)
        return error;
    const std::optional<std::string> widened = JsonNumbers::widenBigIntegers(std::string_view(data, size));
    if (!widened)
        return error;
    // The widened string has no promised padding, so simdjson is told to copy it; the string can
    // then go away while out stays usable.
    return m_parser.parse(widened->data(), widened->size(), true).get(out);
}
