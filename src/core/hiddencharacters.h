#pragma once

#include <QList>
#include <QString>

// Characters that change what a text does without showing as themselves,
// and the marks that show them: control characters, invisible format
// characters (bidi controls, zero widths, joiners, the byte order mark, tag
// characters), every other default-ignorable code point (variation
// selectors, the combining grapheme joiner, Hangul fillers, Mongolian
// selectors), the line and paragraph separators, every space but U+0020
// (a no-break space inside a word makes one word look like two), lone
// surrogates, private-use characters (whatever a local font makes of them:
// nothing, a mark of no width, a letter), and the few other characters that
// draw nothing where a preview shows them (the object replacement
// character, the blank braille pattern).
namespace HiddenCharacters {

// Whether the character shows as its mark (a line feed and a tab do not).
bool isMarked(char32_t c);
// "<U+200B>", "<U+E0100>".
QString mark(char32_t c);
// A mark that draws on the character before it (a non-spacing or enclosing
// mark) and is not itself marked: a stack of them can hide a line.
bool isCombining(char32_t c);
// The code point at i (a lone surrogate as itself).
char32_t codePointAt(QStringView text, qsizetype i);

// A stretch of a text that is a mark rather than the text itself.
struct Span
{
    qsizetype start = 0;
    qsizetype length = 0;
    friend bool operator==(const Span &, const Span &) = default;
};
using Spans = QList<Span>;

// The spans of marks that lie within [from, from + length), moved by
// `offset` (their part inside when they reach past it).
Spans spansWithin(const Spans &spans, qsizetype from, qsizetype length, qsizetype offset);

} // namespace HiddenCharacters
