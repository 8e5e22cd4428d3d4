/*
 * Creates or tightens one directory and hands out its path only after a final check. ensure()
 * picks the location and ensureAt() does the work.
 */
#include "platform/launcherfolder.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace LauncherFolder {

namespace {

bool isPrivateDirectory(const QByteArray &path)
{
    // lstat() does not follow a symbolic link, so a link to a directory fails the S_ISDIR test.
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

} // namespace

QString ensureAt(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return {};
    // Mode 0755 leaves 055 under the mask, so the folder is narrowed to 0700; the check below then
    // reads the mode afresh.
    if ((info.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return {};
    return isPrivateDirectory(native) ? path : QString();
}

QString ensure()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isPrivateDirectory(QFile::encodeName(runtime)))
        return ensureAt(runtime + QStringLiteral("/tarnwick"));
    return ensureAt(QDir::tempPath() + QStringLiteral("/tarnwick-%1").arg(::geteuid()));
}

} // namespace LauncherFolder
