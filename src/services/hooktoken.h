#pragma once

#include <QByteArrayView>
#include <QString>

// The secret every hook command sends and the listener checks. It lives in a
// 0600 file in the config folder and stays the same for the whole run. The
// hook commands never hold it: curl reads the header that carries it from a
// second 0600 file beside it, so it shows neither in the process list nor in
// Claude Code's settings file.
namespace HookToken {

// The stored token; a token left in the app's settings by an earlier release
// is moved into the file; otherwise a new one is made and stored. Empty only
// when the system random source fails, and then nothing is accepted. The
// header file is brought in line with it.
QString current();

// Writes "X-Tarnwick-Token: <token>" to the header file, mode 0600, unless it
// already holds exactly that. False when it could not be written.
bool writeHeaderFile(const QString &token);

// At least 32 characters, all ASCII letters and digits: safe inside the
// apostrophes of a shell command.
bool isAcceptable(QStringView token);

// Equality of a presented token with the real one, in time that does not
// depend on where they differ.
bool matches(QByteArrayView presented, QByteArrayView token);

// $XDG_CONFIG_HOME/Tarnwick/hook-token
QString filePath();
// $XDG_CONFIG_HOME/Tarnwick/hook-header, read by curl's "-H @file"
QString headerFilePath();
// The app's own settings file ($XDG_CONFIG_HOME/Tarnwick/Tarnwick.conf), where
// an earlier release kept the token under "hookToken".
QString legacySettingsPath();

} // namespace HookToken
