#pragma once

#include <QString>

// Assistant text as a small, safe HTML fragment for a rich-text label.
// Only inline syntax is read: strong (** or __), emphasis (* or _),
// strikethrough (~~), code spans, links [text](url) and autolinks <url>.
// Block syntax (headings, lists, quotes) stays as typed, and so does every
// tag in the text: everything is HTML-escaped. Line breaks and runs of
// spaces are kept (the fragment is meant for a white-space: pre-wrap block).
// Only http, https and mailto addresses become links; image syntax shows
// its alt text and never loads anything. A link's text is isolated, so that
// its bidi controls cannot reorder the rest of the paragraph, and its hidden
// characters show as their code points ("<U+202E>").
namespace InlineMarkdown {

// The tags the fragment may hold: b, i, s, code and a (with only href).
// Linear in the text's length. steps, when given, is increased by the number
// of characters the renderer looked at (a measure of work, not of time).
QString toHtml(const QString &text, qint64 *steps = nullptr);

// Whether steps counted by toHtml on a text of length size stay within the
// renderer's linear bound (each of its nesting levels looks at a character a
// few times at most).
bool withinLinearWork(qint64 steps, qsizetype size);

// The text as toHtml's fragment reads, without its marks: "Run `make` **now**"
// reads "Run make now", a link shows its text. Linear in the text's length.
QString toPlainText(const QString &text);

// The HTML-escaped text, nothing interpreted.
QString escaped(const QString &text);

// Whether url may become a link: http, https or mailto with something after the colon.
bool isLinkable(const QString &url);

} // namespace InlineMarkdown
