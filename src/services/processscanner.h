#pragma once

#include "core/agentkind.h"
#include "core/devserver.h"
#include "platform/processsource.h"

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

// Finds command-line agents and local development servers among the running
// processes. Every function blocks and keeps no state; the store calls them
// from a worker thread. The process facts come from a ProcessSource, the
// system's /proc unless a test hands in another.
namespace ProcessScanner {

using Proc = ProcessEntry;

QList<Proc> processes(const ProcessSource &source = ProcessSource::system());

// Interactive agents other than Claude Code and Codex, in the order of `procs`.
QList<std::pair<AgentKind, Proc>> otherAgents(const QList<Proc> &procs);

QHash<qint32, QString> cwd(const QList<qint32> &pids, const ProcessSource &source = ProcessSource::system());

// User processes listening on a TCP port above 1023, sorted by port.
QList<DevServer> servers(const QList<Proc> &procs, const ProcessSource &source = ProcessSource::system(),
                         qint32 ownPid = -1 /* this process */);

// The framework recognised in a command line, else `fallback` capitalised.
QString framework(const QString &commandLine, const QString &fallback);

// "5m", "1h 2m", "3d 4h" from ps's [[dd-]hh:]mm:ss.
QString prettyElapsed(const QString &etime);

// Pattern and framework name, searched in order.
const QList<std::pair<QString, QString>> &frameworkTable();

// Process name to agent, for every agent but Claude Code and Codex.
QHash<QString, AgentKind> agentNameTable();

// Executables under these folders belong to the system, not to the user.
bool isSystemExecutable(const QString &path);

} // namespace ProcessScanner
