#pragma once

#include <QString>

#include <cstddef>

// A whole file read into memory followed by `padding` readable zero bytes, as
// simdjson wants. The memory is mapped and populated in one go rather than
// page by page as it is first touched, which costs several times more for a
// buffer of many megabytes.
class PaddedFile
{
public:
    PaddedFile(const QString &path, size_t padding);
    ~PaddedFile();
    PaddedFile(const PaddedFile &) = delete;
    PaddedFile &operator=(const PaddedFile &) = delete;

    bool ok() const { return m_data != nullptr; }
    const char *data() const { return m_data; }
    size_t size() const { return m_size; }

private:
    char *m_data = nullptr;
    size_t m_size = 0;
    size_t m_mapped = 0;
};
