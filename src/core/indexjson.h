/*
 * Wraps simdjson's error codes in optionals, so lookups can be chained without error handling. The
 * overloads with a key find the member first and then pass it to the one that checks the type.
 * Strings come back as views into the parser's memory and hold only until that parser parses again
 * or is destroyed; text makes a copy that lasts.
 */
#pragma once

#include <QString>

#include <simdjson.h>

#include <cmath>
#include <optional>
#include <string_view>

// Reading members of the agents' own JSON lines: a member that is missing or of
// another JSON type counts as absent; nothing is reported.
namespace IndexJson {

using Element = simdjson::dom::element;
using Object = simdjson::dom::object;
using Array = simdjson::dom::array;

// A JSON null is returned as a value, not as absent; the typed functions then turn it down.
inline std::optional<Element> member(Object object, std::string_view key)
{
    Element value;
    if (object.at_key(key).get(value) != simdjson::SUCCESS)
        return std::nullopt;
    return value;
}

inline std::optional<std::string_view> string(Element value)
{
    std::string_view text;
    if (value.get_string().get(text) != simdjson::SUCCESS)
        return std::nullopt;
    return text;
}

inline std::optional<std::string_view> string(Object object, std::string_view key)
{
    const auto value = member(object, key);
    return value ? string(*value) : std::nullopt;
}

inline std::optional<Object> object(Element value)
{
    Object result;
    if (value.get_object().get(result) != simdjson::SUCCESS)
        return std::nullopt;
    return result;
}

inline std::optional<Object> object(Object parent, std::string_view key)
{
    const auto value = member(parent, key);
    return value ? object(*value) : std::nullopt;
}

inline std::optional<Array> array(Object parent, std::string_view key)
{
    const auto value = member(parent, key);
    Array result;
    if (!value || value->get_array().get(result) != simdjson::SUCCESS)
        return std::nullopt;
    return result;
}

// A JSON number with an integral value that fits a signed 64-bit integer
// (5 and 5.0 both count; 5.5, true and "5" do not).
inline std::optional<qint64> integer(Element value)
{
    // UINT64 falls to the default, as simdjson uses it only for values above the signed range.
    switch (value.type()) {
    case simdjson::dom::element_type::INT64:
        return qint64(int64_t(value));
    case simdjson::dom::element_type::DOUBLE: {
        const double d = double(value);
        // The upper bound is exclusive because 2^63 does not fit, while -2^63 does. The largest
        // qint64 has no exact double and cannot serve as the limit.
        if (std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            return qint64(d);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

inline std::optional<qint64> integer(Object object, std::string_view key)
{
    const auto value = member(object, key);
    return value ? integer(*value) : std::nullopt;
}

// Any JSON number, widened to a double.
inline std::optional<double> number(Element value)
{
    // Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
    switch (value.type()) {
    case simdjson::dom::element_type::INT64:
        return double(int64_t(value));
    case simdjson::dom::element_type::UINT64:
        return double(uint64_t(value));
    case simdjson::dom::element_type::DOUBLE:
        return double(value);
    default:
        return std::nullopt;
    }
}

inline std::optional<double> number(Object object, std::string_view key)
{
    const auto value = member(object, key);
    return value ? number(*value) : std::nullopt;
}

// A missing member, false, 1 and "true" all give false.
inline bool isTrue(Object object, std::string_view key)
{
    const auto value = member(object, key);
    bool flag = false;
    return value && value->get_bool().get(flag) == simdjson::SUCCESS && flag;
}

inline QString text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

} // namespace IndexJson
