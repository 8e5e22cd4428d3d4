#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>

// One of Claude Code's live-session files (~/.claude/sessions/*.json) whose
// process still runs.
struct LiveClaudeSession
{
    qint32 pid = 0;
    std::optional<QString> name;
    QString status = QStringLiteral("idle");
    QString cwd;

    bool operator==(const LiveClaudeSession &) const = default;
};

using LiveClaudeMap = QHash<QString, LiveClaudeSession>;

namespace LiveSessions {

// Whether a process may be probed as running: kill(pid, 0) == 0.
using ProcessProbe = std::function<bool(qint32 pid)>;
bool processRuns(qint32 pid);

// One file's content: the session identifier and its record, or nothing when
// the text is not an object with a numeric "pid" in 1…2^31−1 and a string
// "sessionId". The process is not probed here.
std::optional<std::pair<QString, LiveClaudeSession>> parse(const QByteArray &bytes);

// Reads <home>/.claude/sessions/*.json; keeps the records whose process runs.
// Blocking file reads: call it off the GUI thread.
LiveClaudeMap readLiveClaude(const QString &home, const ProcessProbe &probe = processRuns);

} // namespace LiveSessions
