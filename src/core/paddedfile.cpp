#include "core/paddedfile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

PaddedFile::PaddedFile(const QString &path, size_t padding)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
        ::close(fd);
        return;
    }
    const size_t size = size_t(info.st_size);
    const size_t mapped = size + padding;
    void *memory = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (memory == MAP_FAILED) {
        ::close(fd);
        return;
    }
    char *bytes = static_cast<char *>(memory);
    // The file may have grown or shrunk since fstat: read what is there, up to
    // the size the buffer was made for; a file that grew reads as broken JSON.
    size_t filled = 0;
    while (filled < size) {
        const ssize_t got = ::read(fd, bytes + filled, size - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        filled += size_t(got);
    }
    char probe;
    const bool grew = filled == size && ::read(fd, &probe, 1) > 0;
    ::close(fd);
    if (grew) {
        ::munmap(memory, mapped);
        return;
    }
    m_data = bytes;
    m_size = filled;
    m_mapped = mapped;
}

PaddedFile::~PaddedFile()
{
    if (m_data)
        ::munmap(m_data, m_mapped);
}
