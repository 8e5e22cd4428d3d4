#pragma once

#include <simdjson.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Parses one JSON text of an agent's transcript (a line, or a tool call's
// arguments) with a reusable simdjson parser.
//
// simdjson rejects a whole text when any integer in it lies outside 64 bits,
// wherever it sits. Agents write such numbers into tool inputs and results
// (amounts in wei, 128-bit ids), so a text that fails is parsed once more with
// those integers written as doubles: the rest of it reads as usual, and a member
// holding such a number is not an integer.
class LineParser
{
public:
    // When padded, the text must be followed by simdjson::SIMDJSON_PADDING
    // readable bytes; otherwise it is copied into a padded buffer first.
    // The element stays valid until the next parse.
    simdjson::error_code parse(const char *data, size_t size, bool padded, simdjson::dom::element &out);

    size_t capacity() const { return m_parser.capacity(); }

private:
    simdjson::dom::parser m_parser;
};

namespace JsonNumbers {

// The text with every integer outside the signed and unsigned 64-bit ranges
// written as a double of about the same value (a fraction appended; beyond the
// double range, the largest power of ten that fits), or none when the text holds
// no such integer. Strings are left alone.
std::optional<std::string> widenBigIntegers(std::string_view text);

} // namespace JsonNumbers
