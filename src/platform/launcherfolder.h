#pragma once

#include <QString>

namespace LauncherFolder {

// The private folder (mode 0700, owned by this user) that holds the launcher
// scripts: "tarnwick" under $XDG_RUNTIME_DIR, else "tarnwick-<uid>" in the
// temporary folder. Created when missing; a folder that exists but is not a
// real directory owned by this user is refused (empty result), since anyone
// who can write to it could change a script before the terminal runs it.
QString ensure();

// The same for an explicitly given location (tests).
QString ensureAt(const QString &path);

} // namespace LauncherFolder
