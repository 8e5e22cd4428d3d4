/*
 * Finds the Claude Code sessions whose process still runs. readLiveClaude goes through the session
 * folder, hands the bytes of each JSON file to parse and asks the probe about the pid found there.
 * A file that fails on the way is skipped without a report, and a missing folder gives an empty
 * map.
 */
#include "store/livesessions.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <limits>

namespace LiveSessions {

// Signal 0 sends nothing: kill() just checks that the pid exists and may be signalled, so a
// process of another user can read as not running.
bool processRuns(qint32 pid)
{
    // pid 0 and negative pids name process groups, which kill() would accept.
    return pid > 0 && ::kill(pid, 0) == 0;
}

std::optional<std::pair<QString, LiveClaudeSession>> parse(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    const QJsonValue pidValue = object.value(QLatin1String("pid"));
    if (!pidValue.isDouble())
        return std::nullopt;
    // A fraction is cut off (12.7 gives 12). The range is checked while the value is still a
    // double, since casting one out of range to qint32 is undefined.
    const double rawPid = std::trunc(pidValue.toDouble());
    if (!std::isfinite(rawPid) || rawPid < 1 || rawPid > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;

    const QJsonValue idValue = object.value(QLatin1String("sessionId"));
    if (!idValue.isString())
        return std::nullopt;

    // A field that is missing or not a string keeps its default, such as "idle" for the status.
    LiveClaudeSession session;
    session.pid = qint32(rawPid);
    const QJsonValue name = object.value(QLatin1String("name"));
    if (name.isString())
        session.name = name.toString();
    const QJsonValue status = object.value(QLatin1String("status"));
    if (status.isString())
        session.status = status.toString();
    const QJsonValue cwd = object.value(QLatin1String("cwd"));
    if (cwd.isString())
        session.cwd = cwd.toString();
    return std::make_pair(idValue.toString(), session);
}

LiveClaudeMap readLiveClaude(const QString &home, const ProcessProbe &probe)
{
    LiveClaudeMap result;
    const QString folder = home + QLatin1String("/.claude/sessions");
    const QDir dir(folder);
    if (!dir.exists())
        return result;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        if (!name.endsWith(QLatin1String(".json")))
            continue;
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Live-session files are a few hundred bytes; anything large is not one.
        const QByteArray bytes = file.read(1 << 20);
        const auto parsed = parse(bytes);
        if (!parsed || !probe(parsed->second.pid))
            continue;
        // Files come in name order, so of two with the same session identifier the later name
        // wins.
        result.insert(parsed->first, parsed->second);
    }
    return result;
}

} // namespace LiveSessions
