#include "store/storecommands.h"

#include "core/textutil.h"

#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

namespace StoreCommands {

bool isValidSessionId(const QString &id)
{
    if (id.isEmpty() || id.startsWith(QLatin1Char('-')))
        return false;
    for (const QChar c : id) {
        const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.');
        if (!allowed)
            return false;
    }
    return true;
}

std::optional<QString> replyCommandLine(AgentKind agent, const QString &sessionId, const QString &text)
{
    QString prefix;
    switch (agent) {
    case AgentKind::claude:
        prefix = QStringLiteral("claude -p --resume ");
        break;
    case AgentKind::codex:
        prefix = QStringLiteral("codex exec resume ");
        break;
    default:
        return std::nullopt;
    }
    return prefix + TextUtil::shellQuoted(sessionId) + QLatin1String(" -- ") + TextUtil::shellQuoted(text);
}

QString loginShell()
{
    if (const passwd *entry = ::getpwuid(::getuid()); entry && entry->pw_shell && *entry->pw_shell) {
        const QString shell = QString::fromLocal8Bit(entry->pw_shell);
        if (QFileInfo(shell).isExecutable())
            return shell;
    }
    return QStringLiteral("/bin/bash");
}

QString startFailure(AgentKind agent, const QString &reason)
{
    return QLatin1String("Could not start ") + Agents::name(agent) + QLatin1String(": ") + reason;
}

} // namespace StoreCommands
