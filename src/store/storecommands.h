#pragma once

#include "core/agentkind.h"

#include <QString>

#include <optional>

// The texts and checks behind the store's user commands.
namespace StoreCommands {

// Letters, digits, "-", "_" and "."; not empty and not starting with "-", so an
// identifier can never read as an option of the agent's command line.
bool isValidSessionId(const QString &id);

// The environment variables that carry the session identifier and the reply
// text into the reply's shell.
inline const QString sessionVariable = QStringLiteral("TARNWICK_SESSION");
inline const QString replyVariable = QStringLiteral("TARNWICK_REPLY");

// The fixed shell line that replies to a session headlessly; none for an agent
// that cannot be replied to. The identifier and the reply are read from the
// two variables above, each as one argument and the reply after "--", so they
// are data and never shell source: the line reads the same in sh, bash, dash,
// zsh and fish, whichever is the user's login shell.
std::optional<QString> replyCommandLine(AgentKind agent);

// "Could not start <agent>: <reason>"
QString startFailure(AgentKind agent, const QString &reason);

} // namespace StoreCommands
