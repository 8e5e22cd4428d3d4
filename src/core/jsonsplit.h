#pragma once

#include <optional>
#include <string_view>
#include <vector>

// Finds the members of a JSON object whose member values are objects, without
// parsing those values: the pieces can then be parsed one by one, on several
// threads, each with a small parser. Only the object's own frame is checked
// (braces, quotes, ":" and ","); the caller must parse every key and value to
// know the text is valid JSON.
namespace JsonSplit {

struct Member
{
    std::string_view key; // the quoted key as written
    std::string_view value; // from "{" to the matching "}"
    std::string_view whole; // key, ":" and value, as written
};

std::optional<std::vector<Member>> objectOfObjects(std::string_view text);

} // namespace JsonSplit
