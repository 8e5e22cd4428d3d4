#pragma once

#include <QString>

// Small text helpers for titles, labels, paths and shell text.
namespace TextUtil {

// Text longer than maxChars user-perceived characters becomes its first
// maxChars − 1 characters and "…".
QString truncated(const QString &text, int maxChars);

// Line breaks become spaces; both ends trimmed.
QString oneLine(const QString &text);

// "/a/b/" → "b"; "/" → "/".
QString lastPathComponent(const QString &path);

// "~" in place of the home folder when the path is that folder or inside it.
QString tildePath(const QString &path, const QString &home);

// The text between apostrophes for a POSIX shell; an inner apostrophe becomes '\''.
QString shellQuoted(const QString &text);

} // namespace TextUtil
