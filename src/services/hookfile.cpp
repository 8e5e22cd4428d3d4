/*
 * Reads and replaces whole files through Qt and POSIX calls, handing failures back as a return
 * value plus an optional text. The replacement is built under a temporary name and renamed as the
 * last step, so a failure before that leaves the target alone.
 */
#include "services/hookfile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HookFile {

namespace {

QString errnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

std::optional<Contents> read(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // exists() follows links, so a dangling link looks missing; the second test reports it as
        // an error instead.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return Contents{};
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    Contents contents{true, file.readAll()};
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return contents;
}

bool writeAtomically(const QString &path, const QByteArray &bytes, mode_t mode, QString *error)
{
    // Staying in the target's folder keeps both names on one filesystem, which rename needs.
    // mkstemp fills in the X characters in place.
    QByteArray temp = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkstemp(temp.data()); // created 0600, so nothing is exposed before fchmod
    if (fd < 0)
        return fail(error, errnoText(errno));
    // The code comes in as an argument because close and unlink may overwrite errno.
    const auto abandon = [&](int code) {
        ::close(fd);
        ::unlink(temp.constData());
        return fail(error, errnoText(code));
    };
    if (::fchmod(fd, mode) != 0)
        return abandon(errno);
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing would loop forever, so it ends as EIO.
        if (n <= 0)
            return abandon(n < 0 ? errno : EIO);
        written += n;
    }
    if (::fsync(fd) != 0)
        return abandon(errno);
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temp.constData());
        return fail(error, errnoText(code));
    }
    if (::rename(temp.constData(), QFile::encodeName(path).constData()) != 0) {
        const int code = errno;
        ::unlink(temp.constData());
        return fail(error, errnoText(code));
    }
    return true;
}

std::optional<mode_t> mode(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    // Drops the file type: 0100644 becomes 0644.
    return info.st_mode & 07777;
}

} // namespace HookFile
