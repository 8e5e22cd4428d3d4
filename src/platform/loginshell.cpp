/*
 * Picks a shell from the user's password entry, with fixed fallbacks. posixPath() starts from the
 * result of path() and narrows it by file name.
 */
#include "platform/loginshell.h"

#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

namespace LoginShell {

QString path()
{
    if (const passwd *entry = ::getpwuid(::getuid()); entry && entry->pw_shell && *entry->pw_shell) {
        const QString shell = QString::fromLocal8Bit(entry->pw_shell);
        if (QFileInfo(shell).isExecutable())
            return shell;
    }
    return QStringLiteral("/bin/bash");
}

QString posixPath()
{
    const QString shell = path();
    static const QStringList bourne{"sh", "bash", "zsh", "dash", "ksh", "mksh", "ksh93", "ash", "yash"};
    // The name is compared without its folder, so /usr/bin/zsh matches as zsh; a path with a space
    // is passed over.
    if (bourne.contains(QFileInfo(shell).fileName()) && !shell.contains(u' '))
        return shell;
    return QFileInfo(QStringLiteral("/bin/bash")).isExecutable() ? QStringLiteral("/bin/bash")
                                                                  : QStringLiteral("/bin/sh");
}

} // namespace LoginShell
