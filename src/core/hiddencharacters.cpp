#include "core/hiddencharacters.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <iterator>

namespace HiddenCharacters {

namespace {
// Characters of no class above that still draw nothing where a preview
// shows them, or move the pen back: the object replacement character (laid
// out as an empty inline object with a negative advance) and blank symbols.
// Sorted. The preview's tests lay out every assigned code point in its font
// and fail on one that draws nothing and is not marked.
constexpr char32_t kDrawNothing[] = {
    0x2800, // BRAILLE PATTERN BLANK
    0xFFFC, // OBJECT REPLACEMENT CHARACTER
};
} // namespace

bool isMarked(char32_t c)
{
    if (c == u'\n' || c == u'\t')
        return false;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return true;
    // Printable ASCII, the bulk of a command, needs no look-up.
    if (c < 0x7F)
        return false;
    if (std::binary_search(std::begin(kDrawNothing), std::end(kDrawNothing), c))
        return true;
    const int8_t type = u_charType(UChar32(c));
    return type == U_FORMAT_CHAR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR
        || type == U_SPACE_SEPARATOR || type == U_SURROGATE || type == U_PRIVATE_USE_CHAR
        || u_hasBinaryProperty(UChar32(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

QString mark(char32_t c)
{
    return QStringLiteral("<U+%1>").arg(QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'));
}

bool isCombining(char32_t c)
{
    if (c < 0x300)
        return false;
    const int8_t type = u_charType(UChar32(c));
    return (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK) && !isMarked(c);
}

char32_t codePointAt(QStringView text, qsizetype i)
{
    const QChar ch = text.at(i);
    if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(ch, text.at(i + 1));
    return ch.unicode();
}

Spans spansWithin(const Spans &spans, qsizetype from, qsizetype length, qsizetype offset)
{
    Spans within;
    const qsizetype to = from + length;
    for (const Span &span : spans) {
        const qsizetype start = std::max(span.start, from);
        const qsizetype end = std::min(span.start + span.length, to);
        if (start < end)
            within.append({start - from + offset, end - start});
    }
    return within;
}

} // namespace HiddenCharacters
