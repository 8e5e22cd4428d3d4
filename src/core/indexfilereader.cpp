/*
 * Reads what was appended to a transcript file since the last visit and feeds it, line by line,
 * into the file's state. readNewLines first checks whether the stored offset still fits the file,
 * then reads in large steps, passes whole lines to readBlock and carries an unfinished last line
 * over to the next step. readBlock parses the lines and gives them to the Claude or Codex reader.
 * The offset moves only past whole lines, so a line still being written is left for a later call.
 * Buffer and parser are kept per thread and reused from file to file.
 */
#include "core/indexfilereader.h"

#include "core/claudereader.h"
#include "core/codexreader.h"
#include "core/lineparser.h"

#include <QFile>

#include <simdjson.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t readSize = size_t(4) << 20;
// Claude Code writes the line's type after its message, so a long assistant line
// is known by the message's role near its start; older versions wrote the type first.
constexpr std::string_view assistantMarkers[] = {"\"type\":\"assistant\"", "\"role\":\"assistant\""};
// A parser that has grown for a giant line gives its memory back after the file.
constexpr size_t keptParserCapacity = size_t(32) << 20;
constexpr size_t keptBufferCapacity = size_t(32) << 20;

thread_local LineParser lineParser;

// One growable read buffer per thread, always followed by simdjson's padding.
struct Buffer
{
    std::unique_ptr<char[]> data;
    size_t capacity = 0;

    // capacity includes the padding. Growth at least doubles the size, so a giant line arriving in
    // many reads is not recopied at every step. The old content moves along, as it holds the
    // unfinished line.
    void reserve(size_t wanted)
    {
        if (wanted + simdjson::SIMDJSON_PADDING <= capacity)
            return;
        const size_t grown = std::max(wanted, capacity * 2) + simdjson::SIMDJSON_PADDING;
        auto bigger = std::make_unique_for_overwrite<char[]>(grown);
        if (data)
            std::memcpy(bigger.get(), data.get(), capacity);
        data = std::move(bigger);
        capacity = grown;
    }
    void release()
    {
        data.reset();
        capacity = 0;
    }
};

thread_local Buffer readBuffer;

// A line above longLine needs a marker in its first 1200 bytes, which are there because longLine
// is larger. One of 300000 bytes without a marker is not parsed, yet readBlock counts it and the
// offset moves past it.
bool passesLongLineRule(const char *line, size_t size)
{
    if (size <= IndexFileReader::longLine)
        return true;
    constexpr size_t head = 1200;
    if (!simdjson::validate_utf8(line, head))
        return false;
    const std::string_view start(line, head);
    for (const std::string_view marker : assistantMarkers) {
        if (start.find(marker) != std::string_view::npos)
            return true;
    }
    return false;
}

struct FileCloser
{
    int fd;
    ~FileCloser() { ::close(fd); }
};

ssize_t readAt(int fd, char *into, size_t size, off_t position)
{
    for (;;) {
        const ssize_t n = ::pread(fd, into, size, position);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

} // namespace

namespace IndexFileReader {

FileState freshState(const FileSummary &identity)
{
    FileState state;
    state.summary.agent = identity.agent;
    state.summary.path = identity.path;
    state.summary.isSubagent = identity.isSubagent;
    return state;
}

qint64 readBlock(const char *data, size_t size, FileState &state, RecentKeys &keys, LineContext &context)
{
    qint64 lines = 0;
    const bool claude = state.summary.agent == AgentKind::claude;
    const char *end = data + size;
    for (const char *start = data; start < end;) {
        const char *newline = static_cast<const char *>(std::memchr(start, '\n', size_t(end - start)));
        const char *lineEnd = newline ? newline : end;
        const size_t length = size_t(lineEnd - start);
        if (length > 0 && passesLongLineRule(start, length)) {
            simdjson::dom::element root;
            simdjson::dom::object line;
            // A line that does not parse, or is not an object, is dropped silently but still
            // counted below.
            if (lineParser.parse(start, length, true, root) == simdjson::SUCCESS
                && root.get_object().get(line) == simdjson::SUCCESS) {
                if (claude)
                    ClaudeReader::handleLine(line, state, keys, context);
                else
                    CodexReader::handleLine(line, state, context);
            }
        }
        start = lineEnd + 1;
        ++lines;
    }
    return lines;
}

qint64 readNewLines(FileState &state, const QString &path, LineContext &context)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    FileCloser closer{fd};

    struct stat status{};
    if (::fstat(fd, &status) != 0)
        return 0;
    const qint64 inode = qint64(status.st_ino);
    // Offset 0 has no byte before it to check.
    if (state.offset > 0) {
        char before = 0;
        if (readAt(fd, &before, 1, off_t(state.offset - 1)) != 1)
            return 0;
        // A file replaced under the same path, or rewritten rather than
        // appended to, is read again from its start.
        if (before != '\n' || (state.inode && *state.inode != inode)) {
            // These two are never worked out here, so they are carried over the reset.
            const qint64 size = state.size;
            const double mtime = state.mtime;
            state = freshState(state.summary);
            state.size = size;
            state.mtime = mtime;
        }
    }
    state.inode = inode;

    // Built after a possible reset, so a file read afresh does not start with the old keys.
    RecentKeys keys(state);
    Buffer &buffer = readBuffer;
    size_t filled = 0; // bytes of an unfinished line carried to the next read
    bool readAny = false;
    qint64 lines = 0;
    for (;;) {
        buffer.reserve(filled + readSize);
        const ssize_t n = readAt(fd, buffer.data.get() + filled, readSize, off_t(state.offset) + off_t(filled));
        if (n <= 0)
            break;
        // The carried bytes hold no line feed, so only the new ones are searched.
        const size_t scanFrom = filled;
        filled += size_t(n);
        const void *lastNewline = memrchr(buffer.data.get() + scanFrom, '\n', filled - scanFrom);
        if (!lastNewline)
            continue;
        // With 10 bytes filled and the last line feed at index 6, chunk is 7: the offset grows by
        // 7 and 3 bytes move to the front. The next read starts 3 bytes after the new offset,
        // right behind them.
        const size_t chunk = size_t(static_cast<const char *>(lastNewline) - buffer.data.get()) + 1;
        state.offset += qint64(chunk);
        std::memset(buffer.data.get() + filled, 0, simdjson::SIMDJSON_PADDING);
        lines += readBlock(buffer.data.get(), chunk, state, keys, context);
        readAny = true;
        filled -= chunk;
        std::memmove(buffer.data.get(), buffer.data.get() + chunk, filled);
    }
    if (readAny)
        keys.writeBack(state);

    if (buffer.capacity > keptBufferCapacity)
        buffer.release();
    if (lineParser.capacity() > keptParserCapacity)
        lineParser = LineParser();
    return lines;
}

} // namespace IndexFileReader
