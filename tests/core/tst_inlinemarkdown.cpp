/*
 * Tests the conversion of inline Markdown to HTML and the rule for which addresses may become
 * links. Each data function supplies rows for the test whose name it shares, which runs once per
 * row. The rendering test compares the complete HTML, so escaping, leftover markers and invisible
 * characters all count. Another test repeats short pieces into long texts and checks that the step
 * count reported by toHtml() grows in proportion to their length.
 */
#include "core/inlinemarkdown.h"

#include <QtTest>

class TestInlineMarkdown : public QObject
{
    Q_OBJECT
private slots:
    void rendersInlineSyntax_data();
    void rendersInlineSyntax();
    void hostileTextStaysLinear_data();
    void hostileTextStaysLinear();
    void linkableSchemes_data();
    void linkableSchemes();
};

// Three outcomes recur in these rows: recognised markup becomes a tag, incomplete markup stays as
// typed with its special characters escaped, and a complete link with a refused address shrinks to
// its label.
void TestInlineMarkdown::rendersInlineSyntax_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    QTest::newRow("strong") << "**b**" << "<b>b</b>";
    QTest::newRow("strong underscores") << "__b__" << "<b>b</b>";
    QTest::newRow("emphasis") << "an *i* word" << "an <i>i</i> word";
    QTest::newRow("nested") << "**a *b* c**" << "<b>a <i>b</i> c</b>";
    QTest::newRow("strikethrough") << "~~gone~~" << "<s>gone</s>";
    QTest::newRow("code span") << "`c`" << "<code>c</code>";
    QTest::newRow("code keeps markup literal") << "`**x** <b>`" << "<code>**x** &lt;b&gt;</code>";
    // A code span closes only at a run of backticks as long as the one that opened it, so the
    // single one here is content.
    QTest::newRow("double backticks") << "``a ` b``" << "<code>a ` b</code>";
    QTest::newRow("unclosed backtick") << "a `b" << "a `b";
    // Link text stands between U+2068 and U+2069, the Unicode marks that isolate its writing
    // direction from the text around it.
    QTest::newRow("https link") << "[x](https://a)" << "<a href=\"https://a\">\u2068x\u2069</a>";
    QTest::newRow("link with title") << "[x](https://a \"t\")" << "<a href=\"https://a\">\u2068x\u2069</a>";
    QTest::newRow("mailto link") << "[m](mailto:a@b.c)" << "<a href=\"mailto:a@b.c\">\u2068m\u2069</a>";
    QTest::newRow("file link is text") << "[x](file:///etc/passwd)" << "x";
    // The address runs to the balancing parenthesis. Stopping at the first one would leave a stray
    // ) after the label.
    QTest::newRow("javascript link is text") << "[x](javascript:alert(1))" << "x";
    QTest::newRow("image is its alt text") << "![alt](https://a/i.png)" << "alt";
    QTest::newRow("local image is its alt text") << "![alt](file:///x.png)" << "alt";
    QTest::newRow("autolink") << "see <https://a.b/c?d=1&e=2>" << "see <a href=\"https://a.b/c?d=1&amp;e=2\">\u2068https://a.b/c?d=1&amp;e=2\u2069</a>";
    QTest::newRow("file autolink is literal") << "<file:///etc>" << "&lt;file:///etc&gt;";
    QTest::newRow("img tag literal") << "<img src=x>" << "&lt;img src=x&gt;";
    QTest::newRow("script literal") << "<script>alert(1)</script>" << "&lt;script&gt;alert(1)&lt;/script&gt;";
    QTest::newRow("quote in address is text") << "[x](https://a/\"onclick)" << "x";
    QTest::newRow("parentheses in address") << "[w](https://a/b_(c))" << "<a href=\"https://a/b_(c)\">\u2068w\u2069</a>";
    // Block syntax is not interpreted, so the heading mark, list dash and line break pass through
    // unchanged.
    QTest::newRow("heading as typed") << "# Title\n- item" << "# Title\n- item";
    QTest::newRow("whitespace kept") << "a  b\n\n  c" << "a  b\n\n  c";
    QTest::newRow("snake_case stays") << "a_b_c and x_y" << "a_b_c and x_y";
    QTest::newRow("lone stars") << "2 * 3 * 4" << "2 * 3 * 4";
    QTest::newRow("unclosed strong") << "**open" << "**open";
    QTest::newRow("escaped star") << "\\*not\\*" << "*not*";
    // The outer link wins and the inner one stays literal in its label. When the outer brackets
    // never close, as in a later row, the inner link is made instead.
    QTest::newRow("no link inside link") << "[[a](https://x)](https://y)" << "<a href=\"https://y\">\u2068[a](https://x)\u2069</a>";
    QTest::newRow("entity") << "a & b" << "a &amp; b";
    QTest::newRow("unclosed outer brackets") << "[[[a](https://x)" << "[[<a href=\"https://x\">\u2068a\u2069</a>";
    QTest::newRow("bracket inside code in label") << "[`]`](https://a)" << "<a href=\"https://a\">\u2068<code>]</code>\u2069</a>";
    // The code span is settled before the bracket pair, so the ] inside it cannot end a label.
    QTest::newRow("code span hides the closing bracket") << "[`](https://a)`" << "[<code>](https://a)</code>";
    QTest::newRow("unbalanced parenthesis in address") << "[x](https://a(b)" << "[x](https://a(b)";
    QTest::newRow("unclosed title") << "[x](https://a \"t" << "[x](https://a &quot;t";
    // Emphasis that is already open does close at a star between backticks, which leaves the last
    // backtick without a partner.
    QTest::newRow("emphasis closes inside code") << "*a `b* c`" << "<i>a `b</i> c`";
    // Strong closes at the first two stars of the run of three, and the third is left as text.
    QTest::newRow("strong before a longer run") << "**a *b***" << "<b>a *b</b>*";
    QTest::newRow("code span then lone backtick") << "``a`` `b" << "<code>a</code> `b";
    QTest::newRow("address in angle brackets") << "[a](<https://x>)" << "<a href=\"https://x\">\u2068a\u2069</a>";
    // Alt text is itself reduced to plain text, so the inner image leaves only its own alt text.
    QTest::newRow("image inside image") << "![![a](https://b)](https://c)" << "a";
    QTest::newRow("escaped closing bracket") << "[x\\](https://a)" << "[x](https://a)";
    QTest::newRow("escaped backslash before link") << "\\\\[x](https://a)" << "\\<a href=\"https://a\">\u2068x\u2069</a>";
    // An underscore between two letters neither opens nor closes. The one after a is therefore
    // kept, the one after b closes, and the last has nothing to close.
    QTest::newRow("underscores inside a word") << "_a_b_ c_" << "<i>a_b</i> c_";
    QTest::newRow("strong inside emphasis") << "*a **b** c*" << "<i>a <b>b</b> c</i>";
    QTest::newRow("open parentheses after a link") << "[x](https://a) ((" << "<a href=\"https://a\">\u2068x\u2069</a> ((";
    QTest::newRow("autolink broken by a bracket") << "<https://a<b>" << "&lt;https://a&lt;b&gt;";
    // The last two tildes of the run open the span. With stars it is the first two, as the next
    // row shows.
    QTest::newRow("three tildes") << "~~~a~~" << "~<s>a</s>";
    QTest::newRow("triple stars") << "***a***" << "<b>*a</b>*";
    // A link's text cannot reorder the paragraph or hide what it holds.
    QTest::newRow("override in a link's text")
        << "[moc.elpmaxe\u202E](https://evil.example/x) then 10 20"
        << "<a href=\"https://evil.example/x\">\u2068moc.elpmaxe&lt;U+202E&gt;\u2069</a> then 10 20";
    // An invisible character in a label is replaced by its visible code point name, with the angle
    // brackets escaped.
    QTest::newRow("zero width in a link's text") << "[git\u200Bhub.com](https://a)"
                                                 << "<a href=\"https://a\">\u2068git&lt;U+200B&gt;hub.com\u2069</a>";
    QTest::newRow("right-to-left text in a link") << "[\u05D0 1](https://a) 2"
                                                  << "<a href=\"https://a\">\u2068\u05D0 1\u2069</a> 2";
    // The single backtick skips the run of two and closes at the last one, which hides the ] and
    // prevents the link.
    QTest::newRow("unequal backtick runs") << "[`a``](https://b)`" << "[<code>a``](https://b)</code>";
}

void TestInlineMarkdown::rendersInlineSyntax()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    QCOMPARE(InlineMarkdown::toHtml(text), html);
}

// Work is counted in steps (characters looked at), so the check holds on any
// machine: twice the text may cost about twice the steps, never four times.
void TestInlineMarkdown::hostileTextStaysLinear_data()
{
    QTest::addColumn<QString>("piece");
    QTest::addColumn<QString>("sample");
    QTest::newRow("open brackets") << "[" << "[[[";
    QTest::newRow("brackets and backticks") << "[`" << "[<code>[</code>[<code>[</code>";
    QTest::newRow("half links") << "[x](" << "[x]([x]([x](";
    QTest::newRow("emphasis openers") << "*a" << "<i>a</i>a<i>a</i>a";
    QTest::newRow("tag openers") << "<a" << "&lt;a&lt;a&lt;a";
    QTest::newRow("plain text") << "plain text " << "plain text plain text plain text ";
    QTest::newRow("strong and emphasis") << "**a *b " << "**a *b **a *b **a *b ";
    // The opening run of three pairs with the next run of three, and one space is dropped at each
    // end of the content. The span after it pairs two runs of two in the same way.
    QTest::newRow("backtick runs") << "``` `` ` " << "<code>`` `</code> <code>` ```</code>";
    QTest::newRow("unclosed titles") << "[a](b \"" << "[a](b &quot;[a](b &quot;[a](b &quot;";
    QTest::newRow("nested brackets") << "[*[_[`" << "[<i>[_[`[</i>[<i>[`[*[</i>[<code>[*[_[";
}

// Cost is measured per character at two sizes. Linear work gives about the same figure twice,
// while quadratic work would double it, for example from 3 to 6.
void TestInlineMarkdown::hostileTextStaysLinear()
{
    QFETCH(QString, piece);
    QFETCH(QString, sample);
    const auto stepsFor = [&](qsizetype size, QString *html) {
        QString text;
        // Whole pieces are appended, so the text may run past the requested size: the 11
        // characters of "plain text " give 100001. Dividing by the real length below allows for
        // that.
        while (text.size() < size)
            text += piece;
        qint64 steps = 0;
        *html = InlineMarkdown::toHtml(text, &steps);
        return double(steps) / double(text.size());
    };
    QString small;
    QString large;
    const double perCharSmall = stepsFor(100'000, &small);
    const double perCharLarge = stepsFor(200'000, &large);
    // Checks that the long text is still rendered properly, so a low step count cannot come from
    // giving up on it.
    QVERIFY2(large.startsWith(sample), qPrintable(large.left(60)));
    // Bounds the cost itself, because a rate that is high but equal at both sizes would pass the
    // comparison below.
    QVERIFY2(perCharLarge <= 8, qPrintable(QString::number(perCharLarge)));
    // Leaves ten percent for effects at the edges, far less than the doubling that quadratic work
    // would show.
    QVERIFY2(perCharLarge <= perCharSmall * 1.1, qPrintable(QStringLiteral("%1 -> %2").arg(perCharSmall).arg(perCharLarge)));
}

void TestInlineMarkdown::linkableSchemes_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("linkable");
    QTest::newRow("https") << "https://example.org/x" << true;
    QTest::newRow("http upper") << "HTTP://example.org" << true;
    QTest::newRow("mailto") << "mailto:a@b.c" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("relative") << "/etc/passwd" << false;
    QTest::newRow("no host") << "https://" << false;
    QTest::newRow("data") << "data:text/html,x" << false;
}

void TestInlineMarkdown::linkableSchemes()
{
    QFETCH(QString, url);
    QFETCH(bool, linkable);
    QCOMPARE(InlineMarkdown::isLinkable(url), linkable);
}

QTEST_GUILESS_MAIN(TestInlineMarkdown)
#include "tst_inlinemarkdown.moc"
