#include "core/inlinemarkdown.h"

#include <QUrl>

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

class Renderer
{
public:
    explicit Renderer(const QString &text) : m_text(text) {}

    QString render(qsizetype from, qsizetype to, int depth, bool inLink)
    {
        QString out;
        qsizetype i = from;
        while (i < to) {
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
                qsizetype run = i;
                while (run < to && m_text.at(run) == u'`')
                    ++run;
                out += m_text.mid(i, run - i);
                i = run;
                continue;
            }
            if (depth < kMaxNesting) {
                if (c == u'!' && i + 1 < to && m_text.at(i + 1) == u'[') {
                    if (const qsizetype end = link(i + 1, to, depth, /*image*/ true, inLink, out); end > i) {
                        i = end;
                        continue;
                    }
                }
                if (c == u'[' && !inLink) {
                    if (const qsizetype end = link(i, to, depth, false, inLink, out); end > i) {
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
                    if (const qsizetype end = emphasis(i, to, depth, inLink, out); end > i) {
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
    // A run of n backticks up to the next run of exactly n; the content is literal.
    qsizetype codeSpan(qsizetype start, qsizetype to, QString &out)
    {
        qsizetype open = start;
        while (open < to && m_text.at(open) == u'`')
            ++open;
        const qsizetype n = open - start;
        qsizetype j = open;
        while (j < to) {
            if (m_text.at(j) != u'`') {
                ++j;
                continue;
            }
            qsizetype run = j;
            while (run < to && m_text.at(run) == u'`')
                ++run;
            if (run - j == n) {
                QString content = m_text.mid(open, j - open);
                if (content.size() >= 2 && content.startsWith(u' ') && content.endsWith(u' ')
                    && !content.trimmed().isEmpty())
                    content = content.mid(1, content.size() - 2);
                out += QStringLiteral("<code>");
                for (const QChar ch : std::as_const(content))
                    appendEscaped(out, ch);
                out += QStringLiteral("</code>");
                return run;
            }
            j = run;
        }
        return start;
    }

    // [text](url) or, for an image, ![alt](url) where start is at "[".
    qsizetype link(qsizetype start, qsizetype to, int depth, bool image, bool inLink, QString &out)
    {
        int level = 0;
        qsizetype close = -1;
        for (qsizetype j = start; j < to; ++j) {
            const QChar ch = m_text.at(j);
            if (ch == u'\\') {
                ++j;
                continue;
            }
            if (ch == u'`') {
                // Brackets inside a code span do not count.
                QString ignored;
                const qsizetype end = codeSpan(j, to, ignored);
                if (end > j)
                    j = end - 1;
                continue;
            }
            if (ch == u'[')
                ++level;
            else if (ch == u']' && --level == 0) {
                close = j;
                break;
            }
        }
        if (close < 0 || close + 1 >= to || m_text.at(close + 1) != u'(')
            return start - (image ? 1 : 0);
        const qsizetype urlStart = close + 2;
        qsizetype urlEnd = urlStart;
        // Balanced parentheses belong to the address.
        for (int parens = 0; urlEnd < to && !m_text.at(urlEnd).isSpace(); ++urlEnd) {
            if (m_text.at(urlEnd) == u'(')
                ++parens;
            else if (m_text.at(urlEnd) == u')' && parens-- == 0)
                break;
        }
        qsizetype end = urlEnd;
        // An optional title in quotes after the address.
        while (end < to && m_text.at(end) == u' ')
            ++end;
        if (end < to && m_text.at(end) == u'"') {
            const qsizetype quote = m_text.indexOf(u'"', end + 1);
            if (quote < 0 || quote >= to)
                return start - (image ? 1 : 0);
            end = quote + 1;
            while (end < to && m_text.at(end) == u' ')
                ++end;
        }
        if (end >= to || m_text.at(end) != u')')
            return start - (image ? 1 : 0);

        QString url = m_text.mid(urlStart, urlEnd - urlStart);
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
        if (j >= to || m_text.at(j) != u'>')
            return start;
        const QString url = m_text.mid(start + 1, j - start - 1);
        if (!InlineMarkdown::isLinkable(url))
            return start;
        out += anchor(url, InlineMarkdown::escaped(url));
        return j + 1;
    }

    static QString anchor(const QString &url, const QString &label)
    {
        const QString href = QString::fromLatin1(QUrl(url).toEncoded());
        return QStringLiteral("<a href=\"") + InlineMarkdown::escaped(href) + QStringLiteral("\">") + label
            + QStringLiteral("</a>");
    }

    // ** __ strong, * _ emphasis, ~~ strikethrough.
    qsizetype emphasis(qsizetype start, qsizetype to, int depth, bool inLink, QString &out)
    {
        const QChar c = m_text.at(start);
        qsizetype run = start;
        while (run < to && m_text.at(run) == c)
            ++run;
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

        const QString delimiter(width, c);
        const int cacheSlot = (c == u'*' ? 0 : c == u'_' ? 2 : 4) + (width - 1);
        qsizetype search = open;
        while (true) {
            if (m_noCloserFrom[cacheSlot] >= 0 && search >= m_noCloserFrom[cacheSlot])
                return start;
            const qsizetype close = m_text.indexOf(delimiter, search);
            if (close < 0 || close + width > to) {
                if (to == m_text.size())
                    m_noCloserFrom[cacheSlot] = m_noCloserFrom[cacheSlot] < 0
                        ? search : qMin(m_noCloserFrom[cacheSlot], search);
                return start;
            }
            const bool spaceBefore = m_text.at(close - 1).isSpace();
            const bool longer = close + width < to && m_text.at(close + width) == c && width == 1
                && c != u'~';
            const bool wordAfter = c == u'_' && close + width < to && m_text.at(close + width).isLetterOrNumber();
            if (close > open && !spaceBefore && !longer && !wordAfter) {
                const QString tag = c == u'~' ? QStringLiteral("s") : width == 2 ? QStringLiteral("b") : QStringLiteral("i");
                out += u'<' + tag + u'>' + render(open, close, depth + 1, inLink) + QStringLiteral("</") + tag + u'>';
                return close + width;
            }
            search = close + (longer ? 2 : 1);
        }
    }

    const QString &m_text;
    // Per delimiter: the position from which no closer exists (-1: unknown).
    qsizetype m_noCloserFrom[6] = {-1, -1, -1, -1, -1, -1};
};

} // namespace

namespace InlineMarkdown {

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

QString toHtml(const QString &text)
{
    Renderer renderer(text);
    return renderer.render(0, text.size(), 0, false);
}

} // namespace InlineMarkdown
