#pragma once

#include <QByteArrayView>
#include <QString>

// The secret every hook command sends and the listener checks. It lives in a
// 0600 file in the config folder and stays the same for the whole run.
namespace HookToken {

// The stored token; a token left in the app's settings by an earlier release
// is moved into the file; otherwise a new one is made and stored. Empty only
// when the system random source fails, and then nothing is accepted.
QString current();

// At least 32 characters, all ASCII letters and digits: safe inside the
// apostrophes of a shell command.
bool isAcceptable(QStringView token);

// Equality of a presented token with the real one, in time that does not
// depend on where they differ.
bool matches(QByteArrayView presented, QByteArrayView token);

// $XDG_CONFIG_HOME/Tarnwick/hook-token
QString filePath();
// The app's own settings file ($XDG_CONFIG_HOME/Tarnwick/Tarnwick.conf), where
// an earlier release kept the token under "hookToken".
QString legacySettingsPath();

} // namespace HookToken
