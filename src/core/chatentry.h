#pragma once

#include "core/date.h"

#include <QString>
#include <QUuid>

#include <optional>

// One item of a conversation as the chat page shows it.
struct ChatEntry
{
    enum class Role { user, assistant, tools };

    QUuid id; // new for every entry made: the same transcript read twice gives other ids
    Role role = Role::user;
    QString text; // for tools: the number of tool calls in the run, in decimal digits
    std::optional<Date> date; // always absent for tools

    bool operator==(const ChatEntry &) const = default;
};
