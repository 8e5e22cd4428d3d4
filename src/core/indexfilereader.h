#pragma once

#include "core/filestate.h"
#include "core/indexreading.h"

#include <QString>

#include <cstddef>

class RecentKeys;

// Reading the unread whole lines of transcript files into their states.
namespace IndexFileReader {

// Lines longer than this are parsed only when their first bytes mark them as
// assistant messages, which carry the usage figures.
constexpr size_t longLine = 262144;

// Reads the whole lines appended since state.offset and hands each to the
// reader of the state's agent. A file whose byte before the offset is not a
// line feed, or whose inode changed, was rewritten or replaced, not appended
// to: it is read afresh from its start.
// A file that cannot be opened or read keeps its offset. Returns the number of
// lines consumed, empty ones included.
qint64 readNewLines(FileState &state, const QString &path, LineContext &context);

// Hands each non-empty line of a block of whole lines to the reader of the
// state's agent. The block must be followed by simdjson's padding of readable
// bytes. Returns the number of lines, empty ones included.
qint64 readBlock(const char *data, size_t size, FileState &state, RecentKeys &keys, LineContext &context);

// A state for a file seen for the first time, or rewritten: nothing read yet.
FileState freshState(const FileSummary &identity);

} // namespace IndexFileReader
