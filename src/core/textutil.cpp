#include "core/textutil.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <optional>

namespace TextUtil {

namespace {
// Only this many UTF-16 units per wanted character (and a little more) are
// looked at: a text of megabytes costs no more than its head.
constexpr qsizetype kUnitsPerCharacter = 16;
constexpr qsizetype kHeadSlack = 64;

// Where the first keep user-perceived characters of text end, when text has
// more than limit of them (keep <= limit); nothing when it has no more.
std::optional<qsizetype> cutEnd(const QString &text, int limit, int keep)
{
    if (text.size() <= limit)
        return std::nullopt; // never more characters than UTF-16 units
    qsizetype window = std::min(text.size(), qsizetype(limit) * kUnitsPerCharacter + kHeadSlack);
    if (window < text.size() && text.at(window - 1).isHighSurrogate())
        --window;
    const bool whole = window == text.size();
    // A boundary inside the head is where it is in the whole text: a break
    // depends on what comes before it and on the one character after it. Only
    // the head's own end is no boundary to rely on.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, QStringView(text).first(window));
    qsizetype keepEnd = 0;
    qsizetype lastSure = 0;
    for (int count = 0; count <= limit; ++count) {
        const qsizetype next = graphemes.toNextBoundary();
        if (whole && next < 0)
            return std::nullopt; // at most limit characters
        if (!whole && (next < 0 || next >= window)) {
            // A character longer than the head is left (hostile runs of
            // combining marks): the text is cut before it.
            return count >= keep ? keepEnd : lastSure;
        }
        lastSure = next;
        if (count + 1 == keep)
            keepEnd = next;
    }
    return keepEnd;
}

} // namespace

QString truncated(const QString &text, int maxChars)
{
    maxChars = qMax(0, maxChars);
    const auto end = cutEnd(text, maxChars, qMax(0, maxChars - 1));
    return end ? text.left(*end) + QStringLiteral("…") : text;
}

QString firstCharacters(const QString &text, int count)
{
    count = qMax(0, count);
    const auto end = cutEnd(text, count, count);
    return end ? text.left(*end) : text;
}

qsizetype wholeEnd(const QString &text, qsizetype end)
{
    end = std::clamp<qsizetype>(end, 0, text.size());
    if (end > 0 && end < text.size() && text.at(end - 1).isHighSurrogate())
        --end;
    return end;
}

QString oneLine(const QString &text)
{
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return line.trimmed();
}

QString joinedWords(const QStringList &words)
{
    QString joined;
    for (const QString &word : words) {
        if (word.isEmpty())
            continue;
        if (!joined.isEmpty())
            joined += u' ';
        joined += word;
    }
    return joined;
}

QString isolated(const QString &text)
{
    constexpr char16_t firstStrongIsolate = 0x2068;
    constexpr char16_t popIsolate = 0x2069;
    // Isolates the text opens are closed before ours, and a pop it has no
    // opener for is left out: either would end our isolate early.
    QString body;
    body.reserve(text.size() + 2);
    body += QChar(firstStrongIsolate);
    int open = 0;
    for (const QChar c : text) {
        if (c.unicode() >= 0x2066 && c.unicode() <= firstStrongIsolate)
            ++open;
        else if (c.unicode() == popIsolate && open-- == 0) {
            open = 0;
            continue;
        }
        body += c;
    }
    body += QString(open + 1, QChar(popIsolate));
    return body;
}

QString oneLineOfAnyBreak(const QString &text)
{
    QString line = text;
    for (QChar &c : line) {
        if (c == u'\t' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == u'\v' || c == u'\f')
            c = u' ';
    }
    return oneLine(line);
}

QString rightToLeftIsolated(const QString &line, QList<qsizetype> *moved)
{
    constexpr char16_t rightToLeftIsolate = 0x2067;
    constexpr char16_t popIsolate = 0x2069;
    const auto codeAt = [&line](qsizetype i) {
        const QChar c = line.at(i);
        return c.isHighSurrogate() && i + 1 < line.size() && line.at(i + 1).isLowSurrogate()
            ? QChar::surrogateToUcs4(c, line.at(i + 1))
            : char32_t(c.unicode());
    };
    const auto units = [](char32_t c) { return c > 0xFFFF ? 2 : 1; };
    const auto rightToLeft = [](char32_t c) {
        const QChar::Direction d = QChar::direction(c);
        return d == QChar::DirR || d == QChar::DirAL;
    };
    QString out;
    if (moved) {
        moved->clear();
        moved->reserve(line.size() + 1);
    }
    const auto copy = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to; ++k) {
            if (moved)
                moved->append(out.size());
            out += line.at(k);
        }
    };
    qsizetype i = 0;
    while (i < line.size()) {
        const char32_t c = codeAt(i);
        if (c < 0x590 || !rightToLeft(c)) {
            copy(i, i + units(c));
            i += units(c);
            continue;
        }
        // The run: right-to-left letters, the marks on them, and the spaces
        // between them (not those after the last).
        qsizetype end = i + units(c);
        for (qsizetype k = end; k < line.size();) {
            const char32_t next = codeAt(k);
            if (next == u' ') {
                ++k;
                continue;
            }
            if (next < 0x300 || (!rightToLeft(next) && QChar::direction(next) != QChar::DirNSM))
                break;
            k += units(next);
            end = k;
        }
        out += QChar(rightToLeftIsolate);
        copy(i, end);
        out += QChar(popIsolate);
        i = end;
    }
    if (moved)
        moved->append(out.size());
    return out;
}

QString withoutIsolates(const QString &text)
{
    QString plain = text;
    plain.removeIf([](QChar c) { return c.unicode() >= 0x2066 && c.unicode() <= 0x2069; });
    return plain;
}

QString embedded(const QString &text)
{
    return isolated(oneLineOfAnyBreak(text));
}

QString lastPathComponent(const QString &path)
{
    qsizetype end = path.size();
    while (end > 0 && path[end - 1] == u'/')
        --end;
    if (end == 0)
        return path.isEmpty() ? QString() : QStringLiteral("/");
    const qsizetype start = path.lastIndexOf(QLatin1Char('/'), end - 1) + 1;
    return path.mid(start, end - start);
}

QString tildePath(const QString &path, const QString &home)
{
    QString base = home;
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.isEmpty())
        return path;
    if (path == base)
        return QStringLiteral("~");
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    if (path.startsWith(prefix))
        return QStringLiteral("~/") + path.mid(prefix.size());
    return path;
}

QString shellQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace TextUtil
