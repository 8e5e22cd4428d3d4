#include "services/storage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <utility>

namespace Storage {

namespace {

bool somethingAt(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Files load() could not move aside (full paths), and the rename in use.
QMutex heldMutex;
QSet<QString> heldPaths;
Rename customRename;

bool renamed(const QString &from, const QString &to)
{
    Rename rename;
    {
        const QMutexLocker lock(&heldMutex);
        rename = customRename;
    }
    return rename ? rename(from, to) : QFile::rename(from, to);
}

QString heldReason(const QString &fileName)
{
    return QStringLiteral("the unreadable ") + fileName + QStringLiteral(" could not be kept aside");
}

// Tries the move of a held file again; true when nothing is held back any more.
bool releaseHeld(const QString &path, const QString &fileName)
{
    {
        const QMutexLocker lock(&heldMutex);
        if (!heldPaths.contains(path))
            return true;
    }
    if (moveAside(fileName).isEmpty() && QFileInfo(path).isFile())
        return false;
    const QMutexLocker lock(&heldMutex);
    heldPaths.remove(path);
    return true;
}

// Moves the old folder whole (never merges) and creates the folder. Failures are
// left to show later as missing files and failed writes.
void prepare(const QString &base, const QString &folder)
{
    const QString legacy = base + QStringLiteral("/Corvelle");
    if (!somethingAt(folder) && somethingAt(legacy))
        QDir().rename(legacy, folder);
    QDir().mkpath(folder);
}

} // namespace

QString dir()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return QString();
    const QString folder = base + QStringLiteral("/Tarnwick");

    // Once per location for the life of the process, also when two threads ask first.
    static QMutex mutex;
    static QSet<QString> prepared;
    const QMutexLocker lock(&mutex);
    if (!prepared.contains(folder)) {
        prepare(base, folder);
        prepared.insert(folder);
    }
    return folder;
}

QString filePath(const QString &fileName)
{
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName == QLatin1String(".")
        || fileName == QLatin1String(".."))
        return QString();
    const QString folder = dir();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + fileName;
}

bool writeBytes(const QByteArray &bytes, const QString &fileName, QString *reason)
{
    const auto fail = [reason](const QSaveFile *file) {
        const int code = errno;
        if (reason) {
            *reason = code != 0 ? QString::fromLocal8Bit(std::strerror(code))
                                : file ? file->errorString() : QStringLiteral("no data folder");
            if (!reason->isEmpty())
                (*reason)[0] = reason->at(0).toLower();
        }
        return false;
    };
    errno = 0;
    const QString path = filePath(fileName);
    if (path.isEmpty())
        return fail(nullptr);
    if (!releaseHeld(path, fileName)) {
        if (reason)
            *reason = heldReason(fileName);
        return false;
    }
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return fail(&file);
    // commit() alone can put a short file in place when the disk fills up: Qt 6.4
    // ignores a failed final flush there. Flush and check the size first.
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush() || file.size() != bytes.size()) {
        const bool failed = fail(&file);
        file.cancelWriting();
        return failed;
    }
    errno = 0;
    return file.commit() || fail(&file);
}

std::optional<QByteArray> readBytes(const QString &fileName)
{
    const QString path = filePath(fileName);
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

QString moveAside(const QString &fileName)
{
    const QString path = filePath(fileName);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return QString();
    const QString stem = path + QStringLiteral(".bad-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    for (int n = 1; n < 100; ++n) {
        const QString target = n == 1 ? stem : stem + QLatin1Char('-') + QString::number(n);
        if (somethingAt(target))
            continue;
        if (renamed(path, target))
            return target;
        if (!somethingAt(target))
            break; // the rename failed for another reason than a name taken meanwhile
    }
    return QString();
}

void keepAside(const QString &fileName)
{
    const QString path = filePath(fileName);
    if (path.isEmpty() || !moveAside(fileName).isEmpty() || !QFileInfo(path).isFile())
        return;
    const QMutexLocker lock(&heldMutex);
    heldPaths.insert(path);
}

QString heldBack(const QString &fileName)
{
    const QString path = filePath(fileName);
    const QMutexLocker lock(&heldMutex);
    return !path.isEmpty() && heldPaths.contains(path) ? heldReason(fileName) : QString();
}

Rename setRename(Rename rename)
{
    const QMutexLocker lock(&heldMutex);
    return std::exchange(customRename, std::move(rename));
}

} // namespace Storage
