#pragma once

#include <QString>
#include <QStringList>

// Small text helpers for titles, labels, paths and shell text.
namespace TextUtil {

// Text longer than maxChars user-perceived characters becomes its first
// maxChars − 1 characters and "…".
QString truncated(const QString &text, int maxChars);

// The first count user-perceived characters of text (all of it when it has
// no more), with no mark that anything was cut.
QString firstCharacters(const QString &text, int count);

// end (kept inside the text) moved back by one UTF-16 unit when it would
// split a surrogate pair: text.first(wholeEnd(text, n)) never ends in half a
// character.
qsizetype wholeEnd(const QString &text, qsizetype end);

// Line breaks become spaces; both ends trimmed.
QString oneLine(const QString &text);

// The non-empty words joined by single spaces ({"Codex", "", "window"} → "Codex window").
QString joinedWords(const QStringList &words);

// Outside text set apart for joining with our own words: its bidi controls
// and right-to-left letters cannot reorder the words around it (the text
// between FIRST STRONG ISOLATE and POP DIRECTIONAL ISOLATE). Isolates it
// leaves open are closed, and a pop without its opener is dropped.
QString isolated(const QString &text);

// A line to be laid out left to right with each run of right-to-left letters
// (with the marks on them and the spaces between them) between RIGHT-TO-LEFT
// ISOLATE and POP DIRECTIONAL ISOLATE: a run reads right to left inside,
// but digits, words and signs around it keep their order ("echo א 10 20 ב"
// never shows as "echo ב 20 10 א"). moved, when given, receives for every
// character of the line its index in the result (and the result's length last).
QString rightToLeftIsolated(const QString &line, QList<qsizetype> *moved = nullptr);

// The text as a screen reader should say it: without the directional
// isolates (U+2066…U+2069) that isolated() puts around outside text.
QString withoutIsolates(const QString &text);

// One line of any text: tabs, line and paragraph breaks, vertical tabs and
// form feeds as spaces; both ends trimmed.
QString oneLineOfAnyBreak(const QString &text);

// Outside text as one piece of a line of our own words ("project · Claude"):
// on one line (tabs, line and paragraph breaks as spaces, trimmed) and isolated.
QString embedded(const QString &text);

// "/a/b/" → "b"; "/" → "/".
QString lastPathComponent(const QString &path);

// "~" in place of the home folder when the path is that folder or inside it.
QString tildePath(const QString &path, const QString &home);

// The text between apostrophes for a POSIX shell; an inner apostrophe becomes '\''.
QString shellQuoted(const QString &text);

} // namespace TextUtil
