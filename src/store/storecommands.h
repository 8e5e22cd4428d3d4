#pragma once

#include "core/agentkind.h"

#include <QString>

#include <optional>

// The texts and checks behind the store's user commands.
namespace StoreCommands {

// Letters, digits, "-", "_" and "."; not empty and not starting with "-", so an
// identifier can never read as an option of the agent's command line.
bool isValidSessionId(const QString &id);

// The shell line that replies to a session headlessly, with the identifier and
// the reply each quoted as one argument and the reply after "--"; none for an
// agent that cannot be replied to.
std::optional<QString> replyCommandLine(AgentKind agent, const QString &sessionId, const QString &text);

// "Could not start <agent>: <reason>"
QString startFailure(AgentKind agent, const QString &reason);

} // namespace StoreCommands
