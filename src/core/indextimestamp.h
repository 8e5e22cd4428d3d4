#pragma once

#include "core/date.h"

#include <optional>
#include <string_view>

namespace IndexTimestamp {

// Internet date-time as the agents write it, with or without fractional seconds:
// 2025-01-31T12:34:56.789Z, 2025-01-31T12:34:56Z or with a "+hh:mm" offset.
// Anything else, including an impossible calendar date, gives no date.
std::optional<Date> parse(std::string_view text);

} // namespace IndexTimestamp
