/*
 * Supplies the file-system versions of the two TranscriptFiles functions. Each call opens the path
 * anew and closes it again, so no descriptor or position is kept between reads.
 */
#include "core/transcriptfiles.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int openForReading(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
}

std::optional<qint64> fileSize(const QString &path)
{
    const int fd = openForReading(path);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    // Asked of the open descriptor, so type and size describe the same file.
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0;
    ::close(fd);
    return regular ? std::optional<qint64>(info.st_size) : std::nullopt;
}

qint64 readAt(const QString &path, qint64 offset, char *buffer, qint64 length)
{
    const int fd = openForReading(path);
    if (fd < 0)
        return -1;
    qint64 filled = 0;
    while (filled < length) {
        // One pread() may return less than asked, hence the loop. Reading 100 bytes at offset 950
        // of a 1000-byte file returns 50.
        const ssize_t got = ::pread(fd, buffer + filled, size_t(length - filled), off_t(offset + filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return -1;
        }
        if (got == 0)
            break;
        filled += got;
    }
    ::close(fd);
    return filled;
}

} // namespace

TranscriptFiles TranscriptFiles::system()
{
    return {fileSize, readAt};
}
