#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Writes, recognises, upgrades and removes Tarnwick's command hooks in Claude
// Code's user settings file (~/.claude/settings.json). Every command posts
// the hook's JSON to the loopback listener and ends with a marker comment,
// which is how our entries are told apart from other tools'.
namespace HookInstaller {

inline const QString marker = QStringLiteral("# tarnwick");
// Older markers: such entries are ours too and make the installation out of date.
const QStringList &legacyMarkers();
// The eight events that get the event command, in order; "PermissionRequest"
// gets the permission command.
const QStringList &eventHooks();

// The hook token (see HookToken::current()).
QString token();

// Replaces our entries in the settings file with the nine for this port.
// On failure the file is left as it was and *error says why.
// The changes below may run on any thread: they take turns, so two never
// work on the file at once.
bool install(int port, QString *error = nullptr);
// Removes our entries from the settings file.
bool uninstall(QString *error = nullptr);
// Rewrites our entries when they are out of date for this port (see
// needsUpgrade), the look and the rewrite in one turn: entries removed
// meanwhile are not brought back. True when it rewrote them.
bool upgrade(int port, QString *error = nullptr);
// For quitting: waits up to timeoutMs for a change that runs to end and then
// holds the turn, so no change starts that the end of the process would cut
// short (a half-written file would be left beside the settings file). False
// when the change still runs.
bool holdForQuit(int timeoutMs);
// Whether the settings file holds any of our entries (current or legacy marker).
bool isInstalled();
// Whether our entries are present but not those install(port) would write.
bool needsUpgrade(int port);
// Whether a command text carries our marker or a legacy one.
bool isOurs(QStringView text);
// The event command (false) or the permission command (true).
QString command(int port, bool permission);

QString settingsPath();
// The settings file as it was before our last write.
QString backupPath();

// Tests only: runs after the new contents are made, just before the settings
// file is read again and compared, to play another program writing it then
// (on the thread that makes the change).
void setBeforeReplaceForTesting(std::function<void()> step);
// Tests only: gives back the turn holdForQuit kept.
void endHoldForTesting();

} // namespace HookInstaller
