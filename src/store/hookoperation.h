#pragma once

#include <QString>

#include <functional>
#include <optional>

// A change of Claude Code's settings file while it runs off the GUI thread:
// one the user asked for, or the look at start that rewrites out-of-date
// entries.
enum class HookOperation { none, connecting, disconnecting, upgrading };

// The outcome of a hooks change: none when it succeeded, else why it failed.
using HookOutcome = std::optional<QString>;
using HookDone = std::function<void(const HookOutcome &)>;
