#pragma once

#include "core/date.h"
#include "core/sessionstatus.h"

#include <QString>

#include <optional>

// What Claude Code's hook events have said about one session.
struct HookLive
{
    SessionStatus status = SessionStatus::idle;
    std::optional<QString> tool;
    std::optional<QString> prompt;
    std::optional<QString> message;
    std::optional<QString> cwd;
    Date updatedAt;
};
