#pragma once

#include <QString>

// Assistant text as a small, safe HTML fragment for a rich-text label.
// Only inline syntax is read: strong (** or __), emphasis (* or _),
// strikethrough (~~), code spans, links [text](url) and autolinks <url>.
// Block syntax (headings, lists, quotes) stays as typed, and so does every
// tag in the text: everything is HTML-escaped. Line breaks and runs of
// spaces are kept (the fragment is meant for a white-space: pre-wrap block).
// Only http, https and mailto addresses become links; image syntax shows
// its alt text and never loads anything.
namespace InlineMarkdown {

// The tags the fragment may hold: b, i, s, code and a (with only href).
QString toHtml(const QString &text);

// The HTML-escaped text, nothing interpreted.
QString escaped(const QString &text);

// Whether url may become a link: http, https or mailto with something after the colon.
bool isLinkable(const QString &url);

} // namespace InlineMarkdown
