#include "core/inlinemarkdown.h"

#include "core/hiddencharacters.h"

#include <QHash>
#include <QUrl>

#include <unordered_map>
#include <vector>

namespace {

constexpr int kMaxNesting = 16;

bool isPunctuation(QChar c)
{
    return QStringView(u"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~").contains(c);
}

void appendEscaped(QString &out, QChar c)
{
    switch (c.unicode()) {
    case '<': out += QStringLiteral("&lt;"); break;
    case '>': out += QStringLiteral("&gt;"); break;
    case '&': out += QStringLiteral("&amp;"); break;
    case '"': out += QStringLiteral("&quot;"); break;
    default: out += c;
    }
}

// Every scan is linear in the range it renders: code-span closers are found
// once for the whole text, and each nesting level remembers, per opening
// bracket and per emphasis delimiter, where (or whether) its closer lies, so
// no position is searched twice at one level. Levels are capped, so the whole
// render stays linear in the text.
class Renderer
{
public:
    Renderer(const QString &text, qint64 *steps) : m_text(text), m_steps(steps) { findCodeSpans(); }

    QString render(qsizetype from, qsizetype to, int depth, bool inLink)
    {
        Level level{to, {}, {}};
        QString out;
        qsizetype i = from;
        while (i < to) {
            step();
            const QChar c = m_text.at(i);
            if (c == u'\\' && i + 1 < to && isPunctuation(m_text.at(i + 1))) {
                appendEscaped(out, m_text.at(i + 1));
                i += 2;
                continue;
            }
            if (c == u'`') {
                if (const qsizetype end = codeSpan(i, to, out); end > i) {
                    i = end;
                    continue;
                }
                // An unmatched run of backticks is literal as a whole.
                const qsizetype run = qMin(m_runEnd[i], to);
                out += QStringView(m_text).sliced(i, run - i);
                i = run;
                continue;
            }
            if (depth < kMaxNesting) {
                if (c == u'!' && i + 1 < to && m_text.at(i + 1) == u'[') {
                    if (const qsizetype end = link(i + 1, level, depth, /*image*/ true, inLink, out); end > i) {
                        i = end;
                        continue;
                    }
                }
                if (c == u'[' && !inLink) {
                    if (const qsizetype end = link(i, level, depth, false, inLink, out); end > i) {
                        i = end;
                        continue;
                    }
                }
                if (c == u'<' && !inLink) {
                    if (const qsizetype end = autolink(i, to, out); end > i) {
                        i = end;
                        continue;
                    }
                }
                if (c == u'*' || c == u'_' || c == u'~') {
                    if (const qsizetype end = emphasis(i, level, depth, inLink, out); end > i) {
                        i = end;
                        continue;
                    }
                }
            }
            appendEscaped(out, c);
            ++i;
        }
        return out;
    }

private:
    static constexpr qsizetype kNone = -1;

    // What one render range has learnt about its closers; all of it holds for
    // that range's end only (a code span may close beyond it).
    struct Level
    {
        qsizetype to;
        // "[" position -> its "]" (kNone: none before the range's end).
        QHash<qsizetype, qsizetype> bracketClose;
        // Per delimiter: a search position -> the closer that search finds.
        QHash<qsizetype, qsizetype> delimiterClose[6];
    };

    void step(qint64 count = 1)
    {
        if (m_steps)
            *m_steps += count;
    }

    // For every backtick: the end of its run, and the start of the next run
    // of exactly the same length after it (the code span's closer), if any.
    void findCodeSpans()
    {
        const qsizetype n = m_text.size();
        if (!m_text.contains(u'`'))
            return;
        m_runEnd.assign(size_t(n), kNone);
        m_closer.assign(size_t(n), kNone);
        std::unordered_map<qsizetype, qsizetype> nextRunOfLength;
        qsizetype runEnd = kNone;
        for (qsizetype p = n - 1; p >= 0; --p) {
            step();
            if (m_text.at(p) != u'`') {
                runEnd = kNone;
                continue;
            }
            if (runEnd == kNone)
                runEnd = p + 1;
            m_runEnd[size_t(p)] = runEnd;
            if (const auto found = nextRunOfLength.find(runEnd - p); found != nextRunOfLength.end())
                m_closer[size_t(p)] = found->second;
            if (p == 0 || m_text.at(p - 1) != u'`')
                nextRunOfLength[runEnd - p] = p;
        }
    }

    qsizetype closerBefore(qsizetype start, qsizetype to) const
    {
        const qsizetype closer = m_closer[size_t(start)];
        return closer != kNone && closer < to ? closer : kNone;
    }

    // A run of n backticks up to the next run of exactly n; the content is literal.
    qsizetype codeSpan(qsizetype start, qsizetype to, QString &out)
    {
        const qsizetype closer = closerBefore(start, to);
        if (closer == kNone)
            return start;
        const qsizetype open = m_runEnd[size_t(start)];
        QStringView content = QStringView(m_text).sliced(open, closer - open);
        step(content.size());
        if (content.size() >= 2 && content.startsWith(u' ') && content.endsWith(u' ')
            && !content.trimmed().isEmpty())
            content = content.sliced(1, content.size() - 2);
        out += QStringLiteral("<code>");
        for (const QChar ch : content)
            appendEscaped(out, ch);
        out += QStringLiteral("</code>");
        return closer + (open - start);
    }

    // The "]" that closes the "[" at start within the level (backslashes and
    // code spans hide brackets), or kNone. Every bracket the walk passes on its
    // way is remembered, so a later walk jumps over it.
    qsizetype bracketClose(qsizetype start, Level &level)
    {
        if (const auto known = level.bracketClose.constFind(start); known != level.bracketClose.cend())
            return *known;
        std::vector<qsizetype> open{start};
        qsizetype j = start + 1;
        while (j < level.to && !open.empty()) {
            step();
            const QChar ch = m_text.at(j);
            if (ch == u'\\') {
                j += 2;
            } else if (ch == u'`') {
                const qsizetype closer = closerBefore(j, level.to);
                j = closer == kNone ? j + 1 : closer + (m_runEnd[size_t(j)] - j);
            } else if (ch == u'[') {
                const auto known = level.bracketClose.constFind(j);
                if (known == level.bracketClose.cend()) {
                    open.push_back(j);
                    ++j;
                } else if (*known == kNone) {
                    break;
                } else {
                    j = *known + 1;
                }
            } else if (ch == u']') {
                level.bracketClose.insert(open.back(), j);
                open.pop_back();
                ++j;
            } else {
                ++j;
            }
        }
        for (const qsizetype unclosed : open)
            level.bracketClose.insert(unclosed, kNone);
        return level.bracketClose.value(start);
    }

    // Where an address that starts at from ends: at white space, at a ")"
    // that balances nothing, or at to. Parentheses balance across the whole
    // text once: the ")" sought is where the running balance first drops
    // below its value at from.
    qsizetype addressEnd(qsizetype from, qsizetype to)
    {
        if (m_balanceDrop.empty()) {
            const qsizetype n = m_text.size();
            step(2 * n);
            m_nextSpace.assign(size_t(n + 1), n);
            m_balanceDrop.assign(size_t(n + 1), n);
            std::vector<qsizetype> balance(size_t(n + 1), 0);
            for (qsizetype p = 0; p < n; ++p) {
                const QChar ch = m_text.at(p);
                balance[size_t(p + 1)] = balance[size_t(p)] + (ch == u'(') - (ch == u')');
            }
            std::vector<qsizetype> lower; // positions with strictly rising balance, nearest last
            for (qsizetype p = n; p >= 0; --p) {
                if (p < n)
                    m_nextSpace[size_t(p)] = m_text.at(p).isSpace() ? p : m_nextSpace[size_t(p + 1)];
                while (!lower.empty() && balance[size_t(lower.back())] >= balance[size_t(p)])
                    lower.pop_back();
                // The ")" that makes the balance drop sits just before that position.
                m_balanceDrop[size_t(p)] = lower.empty() ? n : lower.back() - 1;
                lower.push_back(p);
            }
        }
        return qMin(qMin(m_nextSpace[size_t(from)], m_balanceDrop[size_t(from)]), to);
    }

    // [text](url) or, for an image, ![alt](url) where start is at "[".
    qsizetype link(qsizetype start, Level &level, int depth, bool image, bool inLink, QString &out)
    {
        const qsizetype to = level.to;
        const qsizetype close = bracketClose(start, level);
        if (close < 0 || close + 1 >= to || m_text.at(close + 1) != u'(')
            return start - (image ? 1 : 0);
        const qsizetype urlStart = close + 2;
        const qsizetype urlEnd = urlStart < to ? addressEnd(urlStart, to) : urlStart;
        qsizetype end = urlEnd;
        // An optional title in quotes after the address.
        while (end < to && m_text.at(end) == u' ') {
            step();
            ++end;
        }
        if (end < to && m_text.at(end) == u'"') {
            const qsizetype quote = QStringView(m_text).first(to).indexOf(u'"', end + 1);
            step((quote < 0 ? to : quote) - end);
            if (quote < 0)
                return start - (image ? 1 : 0);
            end = quote + 1;
            while (end < to && m_text.at(end) == u' ') {
                step();
                ++end;
            }
        }
        if (end >= to || m_text.at(end) != u')')
            return start - (image ? 1 : 0);

        QString url = m_text.mid(urlStart, urlEnd - urlStart);
        step(url.size());
        if (url.startsWith(u'<') && url.endsWith(u'>'))
            url = url.mid(1, url.size() - 2);
        const QString label = render(start + 1, close, depth + 1, true);
        if (!image && !inLink && InlineMarkdown::isLinkable(url))
            out += anchor(url, label);
        else
            out += label;
        return end + 1;
    }

    qsizetype autolink(qsizetype start, qsizetype to, QString &out)
    {
        qsizetype j = start + 1;
        while (j < to && m_text.at(j) != u'>' && m_text.at(j) != u'<' && !m_text.at(j).isSpace())
            ++j;
        step(j - start);
        if (j >= to || m_text.at(j) != u'>')
            return start;
        const QString url = m_text.mid(start + 1, j - start - 1);
        if (!InlineMarkdown::isLinkable(url))
            return start;
        out += anchor(url, InlineMarkdown::escaped(url));
        return j + 1;
    }

    // A link's text is isolated (FIRST STRONG ISOLATE … POP DIRECTIONAL
    // ISOLATE) and its hidden characters shown as marks: a bidi control in
    // it can neither reorder the words after the link nor disguise it.
    static QString anchor(const QString &url, const QString &label)
    {
        const QString href = QString::fromLatin1(QUrl(url).toEncoded());
        QString shown;
        shown.reserve(label.size() + 2);
        shown += QChar(0x2068);
        for (qsizetype i = 0; i < label.size();) {
            const char32_t c = HiddenCharacters::codePointAt(label, i);
            const qsizetype units = c > 0xFFFF ? 2 : 1;
            if (HiddenCharacters::isMarked(c))
                shown += InlineMarkdown::escaped(HiddenCharacters::mark(c));
            else
                shown += QStringView(label).sliced(i, units);
            i += units;
        }
        shown += QChar(0x2069);
        return QStringLiteral("<a href=\"") + InlineMarkdown::escaped(href) + QStringLiteral("\">") + shown
            + QStringLiteral("</a>");
    }

    // Whether a delimiter at close can end a span, and where the search goes on if not.
    struct Candidate
    {
        bool closes;
        qsizetype next;
    };

    Candidate judge(qsizetype close, QChar c, int width, qsizetype to) const
    {
        const bool spaceBefore = m_text.at(close - 1).isSpace();
        const bool longer = close + width < to && m_text.at(close + width) == c && width == 1 && c != u'~';
        const bool wordAfter = c == u'_' && close + width < to && m_text.at(close + width).isLetterOrNumber();
        return {!spaceBefore && !longer && !wordAfter, close + (longer ? 2 : 1)};
    }

    // The first delimiter at or after search that closes a span, or kNone.
    // Every delimiter the walk passes learns the answer too.
    qsizetype delimiterClose(qsizetype search, QChar c, int width, int slot, Level &level)
    {
        QHash<qsizetype, qsizetype> &known = level.delimiterClose[slot];
        const QStringView within = QStringView(m_text).first(level.to);
        const QString delimiter(width, c);
        std::vector<qsizetype> passed;
        qsizetype result = kNone;
        while (true) {
            const qsizetype close = within.indexOf(delimiter, search);
            step((close < 0 ? level.to : close) - search + 1);
            if (close < 0)
                break;
            if (const auto found = known.constFind(close); found != known.cend()) {
                result = *found;
                break;
            }
            passed.push_back(close);
            const Candidate candidate = judge(close, c, width, level.to);
            if (candidate.closes) {
                result = close;
                break;
            }
            search = candidate.next;
        }
        for (const qsizetype position : passed)
            known.insert(position, result);
        return result;
    }

    // ** __ strong, * _ emphasis, ~~ strikethrough.
    qsizetype emphasis(qsizetype start, Level &level, int depth, bool inLink, QString &out)
    {
        const qsizetype to = level.to;
        const QChar c = m_text.at(start);
        qsizetype run = start;
        while (run < to && m_text.at(run) == c && run - start <= 3)
            ++run;
        step(run - start);
        const qsizetype runLength = run - start;
        int width = 0;
        if (c == u'~')
            width = runLength == 2 ? 2 : 0;
        else
            width = runLength >= 2 ? 2 : 1;
        if (width == 0 || runLength > 3)
            return start;
        const qsizetype open = start + width;
        if (open >= to || m_text.at(open).isSpace())
            return start;
        if (c == u'_' && start > 0 && m_text.at(start - 1).isLetterOrNumber())
            return start;

        const int slot = (c == u'*' ? 0 : c == u'_' ? 2 : 4) + (width - 1);
        qsizetype search = open;
        // A closer must leave something between; a delimiter right at the
        // opening does not close and moves the search on as any other would.
        if (QStringView(m_text).first(to).sliced(open).startsWith(QString(width, c)))
            search = judge(open, c, width, to).next;
        const qsizetype close = delimiterClose(search, c, width, slot, level);
        if (close == kNone)
            return start;
        const QString tag = c == u'~' ? QStringLiteral("s") : width == 2 ? QStringLiteral("b") : QStringLiteral("i");
        out += u'<' + tag + u'>' + render(open, close, depth + 1, inLink) + QStringLiteral("</") + tag + u'>';
        return close + width;
    }

    const QString &m_text;
    qint64 *m_steps;
    std::vector<qsizetype> m_runEnd;
    std::vector<qsizetype> m_closer;
    std::vector<qsizetype> m_nextSpace;
    std::vector<qsizetype> m_balanceDrop;
};

} // namespace

namespace InlineMarkdown {

QString toPlainText(const QString &text)
{
    // The fragment escapes every character that could start a tag or an
    // entity, so each '<' opens one of its own tags and each '&' an entity.
    const QString html = toHtml(text);
    QString out;
    out.reserve(html.size());
    for (qsizetype i = 0; i < html.size(); ++i) {
        const QChar c = html.at(i);
        if (c == u'<') {
            const qsizetype end = html.indexOf(u'>', i);
            i = end < 0 ? html.size() : end;
            continue;
        }
        if (c == u'&') {
            static const std::pair<QLatin1StringView, QChar> entities[] = {
                {QLatin1StringView("&lt;"), u'<'}, {QLatin1StringView("&gt;"), u'>'},
                {QLatin1StringView("&amp;"), u'&'}, {QLatin1StringView("&quot;"), u'"'}};
            bool known = false;
            for (const auto &[entity, plain] : entities) {
                if (QStringView(html).mid(i, entity.size()) == entity) {
                    out += plain;
                    i += entity.size() - 1;
                    known = true;
                    break;
                }
            }
            if (known)
                continue;
        }
        out += c;
    }
    return out;
}

QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        appendEscaped(out, c);
    return out;
}

bool isLinkable(const QString &url)
{
    const qsizetype colon = url.indexOf(u':');
    if (colon <= 0 || colon + 1 >= url.size())
        return false;
    const QString scheme = url.left(colon).toLower();
    if (scheme == u"mailto")
        return true;
    if (scheme != u"http" && scheme != u"https")
        return false;
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && !parsed.host().isEmpty();
}

bool withinLinearWork(qint64 steps, qsizetype size)
{
    constexpr qint64 kStepsPerCharacterAndLevel = 12;
    return steps <= kStepsPerCharacterAndLevel * (kMaxNesting + 1) * (qint64(size) + 1);
}

QString toHtml(const QString &text, qint64 *steps)
{
    Renderer renderer(text, steps);
    return renderer.render(0, text.size(), 0, false);
}

} // namespace InlineMarkdown
