/*
 * Tests that text from outside the program is shown as typed, whatever markup, ampersands, line
 * breaks or direction controls it holds. The OutsideText and TextUtil slots feed in raw strings
 * and judge the result by what Qt makes of it: a drawn picture, an accessible name, a parsed
 * document or a laid out line. The ElidedLabel slots first check the static layoutLines, then live
 * labels that resize, change their text and ask their parent for room. Most slots are driven by
 * tables, and widths are measured from sample texts in the test's own font, not written as pixels.
 */
#include "core/textutil.h"
#include "theme/elidedlabel.h"
#include "theme/outsidetext.h"
#include "theme/themefont.h"

#include "rendering.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenu>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

namespace {
// Holds tags, a lone ampersand and a link at once, so one string shows whether menus, tooltips and
// labels leave each of them as text.
const QString kTitle = QStringLiteral("<b>x</b> & <a href=\"file:///etc\">y</a>");

QImage textImage(const QFont &font, const QString &text, int flags, QSize size)
{
    // The reference picture for the pixel comparisons. A widget compared with it must use the same
    // font, size and black colour, and be aligned left and centred vertically.
    return Rendering::paint(size.width(), size.height(), [&](QPainter &p) {
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRect(QPoint(0, 0), size), flags | Qt::AlignLeft | Qt::AlignVCenter, text);
    });
}

// Counts the events of one type an object receives.
class EventCounter : public QObject
{
public:
    EventCounter(QObject *watched, QEvent::Type type, int *count) : m_type(type), m_count(count)
    {
        // Counting starts here, so events already delivered are not in the count. The counter is
        // owned by the caller and must outlive the filter.
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++*m_count;
        // The event goes on to the watched object. Returning true would swallow the layout
        // requests being counted, and the parent would never lay out again.
        return false;
    }

private:
    QEvent::Type m_type;
    int *m_count;
};

// Every anchor in a rich-text document (a link the user could click).
int anchorCount(const QTextDocument &doc)
{
    int anchors = 0;
    // Counts fragments, not links: a link with two formats inside counts twice. That is enough for
    // a caller that expects zero.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            anchors += it.fragment().charFormat().isAnchor() ? 1 : 0;
    return anchors;
}
}

class OutsideTextTest : public QObject
{
    Q_OBJECT
private slots:
    void menuText_data()
    {
        QTest::addColumn<QString>("text");
        // The item text handed to Qt, with ampersands doubled; the next column is what a reader
        // sees once Qt has folded each pair back into one.
        QTest::addColumn<QString>("escaped");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "Open in Terminal" << "Open in Terminal" << "Open in Terminal";
        QTest::newRow("ampersand") << "R&D notes" << "R&&D notes" << "R&D notes";
        QTest::newRow("doubled ampersand") << "a && b" << "a &&&& b" << "a && b";
        QTest::newRow("trailing ampersand") << "tools &" << "tools &&" << "tools &";
        QTest::newRow("markup and link") << kTitle << QString(kTitle).replace("&", "&&") << kTitle;
        // A carriage return with its line feed becomes one space, not two, and the break at the
        // end leaves nothing behind.
        QTest::newRow("line breaks and tabs") << "fix\r\nthe\tbug\nnow\r" << "fix the bug now" << "fix the bug now";
        QTest::newRow("unicode separators") << QString("one") + QChar::LineSeparator + "two" + QChar::ParagraphSeparator
                                            << "one two" << "one two";
        QTest::newRow("empty") << "" << "" << "";
    }
    void menuText()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QFETCH(QString, shown);
        const QString item = OutsideText::menuText(text);
        QCOMPARE(item, escaped);
        // A single ampersand left before a letter would turn into a shortcut: "R&D" unescaped
        // would give Alt+D and lose its ampersand on screen.
        QVERIFY(QKeySequence::mnemonic(item).isEmpty());

        // Menus and buttons draw their texts with mnemonics shown: the result
        // must look exactly like the text drawn as it is.
        const QFont font = ThemeFont::system(13);
        const QSize size(420, 24);
        // The two sides need different flags. The item is drawn with mnemonics on, which folds
        // each doubled ampersand, while the expected text is drawn without them, so its ampersands
        // stay as they are.
        QCOMPARE(textImage(font, item, Qt::TextShowMnemonic | Qt::TextSingleLine, size),
                 textImage(font, shown, Qt::TextSingleLine, size));

        // What a screen reader hears for the menu item.
        QMenu menu;
        menu.addAction(item);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&menu);
        // Checked before the child is read, as child(0) below needs both an interface and an item.
        QVERIFY(iface && iface->childCount() == 1);
        QCOMPARE(iface->child(0)->text(QAccessible::Name), shown);
    }

    void toolTip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain");
        QTest::newRow("markup and link") << kTitle << kTitle;
        // Entities typed by the user must be escaped once more, or the reader would see a bare
        // angle bracket where the text has four characters.
        QTest::newRow("entities stay typed") << "a &lt;b&gt; &amp; c" << "a &lt;b&gt; &amp; c";
        QTest::newRow("no markup at all") << "just words" << "just words";
        QTest::newRow("line break kept") << "first\nsecond" << "first\nsecond";
        QTest::newRow("carriage returns") << "first\r\nsecond\rthird" << "first\nsecond\nthird";
        QTest::newRow("spaces kept") << "a   b" << "a   b";
        QTest::newRow("quotes") << "say \"hi\" & 'bye'" << "say \"hi\" & 'bye'";
    }
    void toolTip()
    {
        QFETCH(QString, text);
        QFETCH(QString, plain);
        const QString tip = OutsideText::toolTip(text);
        // Qt shows a tooltip as rich text only when it looks like rich text;
        // plain-looking escaped text would show its entities.
        QVERIFY(Qt::mightBeRichText(tip));
        QTextDocument doc;
        // Parses the tip as Qt does for a rich tooltip, so the comparison is with what the reader
        // sees and not with one certain way of writing the HTML.
        doc.setHtml(tip);
        QString shown = doc.toPlainText();
        // Breaks inside a paragraph may be held as line separators; folding them into line feeds
        // lets the table use plain strings.
        shown.replace(QChar::LineSeparator, u'\n');
        QCOMPARE(shown, plain);
        // The link in the title must come out as words; an anchor here would mean that its tag was
        // taken as markup.
        QCOMPARE(anchorCount(doc), 0);
    }

    // An empty text must not be wrapped in tags: Qt shows no tooltip for an empty string, but
    // would show an empty box for bare markup.
    void emptyToolTipIsNone() { QVERIFY(OutsideText::toolTip(QString()).isEmpty()); }

    // A tooltip lays out only a head of a long text, marked as cut.
    void toolTipOfLongTextIsAnExcerpt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kept");
        QTest::newRow("short") << QString(300, u'a') << 300;
        QTest::newRow("long line") << QString(5'000'000, u'a') << int(OutsideText::kExcerptCharacters);
        // Each line is two letters and a feed. For n lines, n times two letters and the n - 1
        // feeds between them are kept, which is 3n - 1; the feed after the last line goes.
        QTest::newRow("many lines") << QString("ab\n").repeated(100) << 3 * int(OutsideText::kExcerptLines) - 1;
        // The first emoji begins on the last unit allowed and would end one past it. The cut
        // therefore falls before the pair, one short of the limit.
        QTest::newRow("pair not split")
            << QString(OutsideText::kExcerptCharacters - 1, u'a') + QString::fromUtf8("😀😀")
            << int(OutsideText::kExcerptCharacters) - 1;
    }
    void toolTipOfLongTextIsAnExcerpt()
    {
        QFETCH(QString, text);
        QFETCH(int, kept);
        const QString excerpt = OutsideText::excerpt(text);
        const bool cut = kept < text.size();
        // The ellipsis comes on top of the kept characters and is added only when something was
        // dropped, so a text that fits comes back unchanged.
        QCOMPARE(excerpt, cut ? text.left(kept) + QStringLiteral("…") : text);
        // Allows six characters for each kept one, the length of a quote written as an entity, and
        // 200 for the tags around them. The five million letters must stay under the same bound.
        QVERIFY(OutsideText::toolTip(text).size() < OutsideText::kExcerptCharacters * 6 + 200);
    }

    // Outside text joined with our words: one line, and whatever bidi controls
    // or right-to-left letters it holds, our words after it still read (and
    // paint) left to right.
    void embeddedTextKeepsOurWordsInOrder_data()
    {
        QTest::addColumn<QString>("outside");
        QTest::newRow("override") << QString::fromUtf8("\u202Ertl-proj");
        QTest::newRow("embedding left open") << QString::fromUtf8("a\u202Bb");
        QTest::newRow("isolate left open") << QString::fromUtf8("\u2067x");
        // A closing control with no opener could end the isolate put around the text, leaving the
        // rest of the piece loose among our words.
        QTest::newRow("stray pop") << QString::fromUtf8("\u2069x\u202C");
        QTest::newRow("stray pop, then override") << QString::fromUtf8("\u2069\u202Ex");
        QTest::newRow("isolates nested and left open") << QString::fromUtf8("\u2066\u2067a\u2069\u202Eb");
        QTest::newRow("right-to-left letters") << QString::fromUtf8("שלום");
        QTest::newRow("line feed") << QString::fromUtf8("proj\nname");
        QTest::newRow("paragraph separator") << QString::fromUtf8("proj\u2029name");
    }
    void embeddedTextKeepsOurWordsInOrder()
    {
        QFETCH(QString, outside);
        const QString ours = QStringLiteral(" · Claude");
        const QString joined = TextUtil::embedded(outside) + ours;
        QVERIFY(joined.endsWith(ours));
        QVERIFY(!joined.contains(u'\n') && !joined.contains(QChar::ParagraphSeparator));
        // The joined text opens with FIRST STRONG ISOLATE and has POP DIRECTIONAL ISOLATE just
        // before our words, so what the piece leaves open ends there.
        QCOMPARE(joined.at(0), QChar(0x2068));
        QCOMPARE(joined.at(joined.size() - ours.size() - 1), QChar(0x2069));

        QTextLayout layout(joined, ThemeFont::system(13));
        QTextOption option;
        // Fixes the direction of the whole line; otherwise a piece of right-to-left letters could
        // decide it.
        option.setTextDirection(Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // Wide enough that nothing wraps, since positions can be compared only within one line.
        line.setLineWidth(2000);
        layout.endLayout();
        QCOMPARE(layout.lineCount(), 1);
        const qsizetype from = joined.size() - ours.size();
        qreal previous = line.cursorToX(int(from));
        const qreal outsideEnd = previous;
        // Runs to size() inclusive, as the cursor place after the last character closes that
        // character's width. Each step must move strictly right, so a reversed or overlapping
        // letter fails.
        for (qsizetype i = from + 1; i <= joined.size(); ++i) {
            const qreal x = line.cursorToX(int(i));
            QVERIFY2(x > previous, qPrintable(QStringLiteral("at %1: %2 after %3").arg(i).arg(x).arg(previous)));
            previous = x;
        }
        // The outside piece paints wholly before our words.
        for (qsizetype i = 0; i < from; ++i)
            QVERIFY(line.cursorToX(int(i)) <= outsideEnd + 0.5);
    }

    void labelLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<QString>("widthOf");   // the label is as wide as this text
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("elided");
        QTest::newRow("fits") << "short title" << 1 << "short title" << QStringList{"short title"} << false;
        // The ellipsis needs room inside the same width, so "ng" gives way to it. On a single line
        // the cut may fall inside a word.
        QTest::newRow("cut on one line") << "a rather long session title" << 1 << "a rather long"
                                         << QStringList{"a rather lo…"} << true;
        QTest::newRow("breaks flattened") << "one\ntwo\tthree" << 1 << "one two three"
                                          << QStringList{"one two three"} << false;
        QTest::newRow("wraps within limit") << "alpha beta gamma" << 3 << "alpha beta"
                                            << QStringList{"alpha beta", "gamma"} << false;
        // The last allowed line ends after a whole word, with the ellipsis joined to it.
        QTest::newRow("cut after two lines") << "alpha beta gamma delta epsilon zeta" << 2 << "alpha beta"
                                             << QStringList{"alpha beta", "gamma…"} << true;
        QTest::newRow("line breaks kept when wrapping") << "first\nsecond" << 2 << "first second third"
                                                        << QStringList{"first", "second"} << false;
        // Text past the last allowed line is not dropped while it fits: the second break becomes a
        // space and the label does not count as elided.
        QTest::newRow("rest after a break joins the last line") << "first\nsecond\nthird" << 2 << "first second third"
                                                                << QStringList{"first", "second third"} << false;
        QTest::newRow("long word breaks anywhere") << "abcdefghijklmnop" << 3 << "abcdefgh"
                                                   << QStringList{"abcdefgh", "ijklmnop"} << false;
        QTest::newRow("markup stays text") << kTitle << 1 << kTitle << QStringList{kTitle} << false;
        QTest::newRow("empty") << "" << 2 << "abc" << QStringList{} << false;
    }
    void labelLines()
    {
        QFETCH(QString, text);
        QFETCH(int, maxLines);
        QFETCH(QString, widthOf);
        QFETCH(QStringList, lines);
        QFETCH(bool, elided);
        const QFont font = ThemeFont::system(13);
        const QFontMetricsF metrics(font);
        // One pixel of slack keeps rounding from wrapping or cutting a text measured at exactly
        // its own width.
        const qreal width = metrics.horizontalAdvance(widthOf) + 1;
        const auto layout = ElidedLabel::layoutLines(text, font, width, maxLines);
        QCOMPARE(layout.lines, lines);
        QCOMPARE(layout.elided, elided);
        for (const QString &line : layout.lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= width, qPrintable(line));
    }

    // A command wraps at spaces, never after a hyphen; a word too long for a
    // line still breaks inside it.
    void commandLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("widthOf");
        QTest::addColumn<QStringList>("lines");
        // The width has room for the first hyphen, tempting a break after it. In the fixed-width
        // font "-rf build" is nine characters, as is "sudo rm -", so the rest fills the second
        // line.
        QTest::newRow("rm -rf") << "sudo rm -rf build" << "sudo rm -" << QStringList{"sudo rm", "-rf build"};
        QTest::newRow("flags") << "git log --one-line --all" << "git log --one-" << QStringList{"git log", "--one-line", "--all"};
        QTest::newRow("no hyphen") << "make all check" << "make all" << QStringList{"make all", "check"};
        QTest::newRow("long word") << "abcdefghijklmnop" << "abcdefgh" << QStringList{"abcdefgh", "ijklmnop"};
    }
    void commandLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, widthOf);
        QFETCH(QStringList, lines);
        const QFont font = ThemeFont::mono(12.5);
        const qreal width = QFontMetricsF(font).horizontalAdvance(widthOf) + 1;
        // Ten lines is more than these rows need, so the limit never shapes the result.
        QCOMPARE(ElidedLabel::layoutLines(text, font, width, 10, ElidedLabel::Wrap::command).lines, lines);
        // The same text as prose may break after its hyphen.
        if (text.contains('-'))
            QVERIFY(ElidedLabel::layoutLines(text, font, width, 10).lines != lines);
    }

    void labelShowsMarkupAsTyped()
    {
        ElidedLabel label(kTitle);
        label.setFont(ThemeFont::system(13));
        label.setColor(Qt::black);
        const QSize size = label.sizeHint() + QSize(4, 0);
        const QImage image = Rendering::widget(label, size);
        // Both are drawn at one size, and the reference is drawn without mnemonics, so a label
        // that hid the ampersand or read the tags would differ.
        QCOMPARE(image, textImage(label.font(), kTitle, Qt::TextSingleLine, size));
        QCOMPARE(label.accessibleName(), kTitle);
    }

    void labelElidesAgainOnResize()
    {
        const QString text = QStringLiteral("a title that will not fit a narrow column");
        ElidedLabel label(text);
        label.setFont(ThemeFont::system(13));
        const QSize hint = label.sizeHint();
        QCOMPARE(hint.height(), int(std::ceil(QFontMetricsF(label.font()).lineSpacing())));
        // The label must offer to shrink far below its text, or a narrow column could not make it
        // elide.
        QVERIFY(label.minimumSizeHint().width() < hint.width() / 4);

        label.resize(hint);
        QCOMPARE(label.visibleLines(), QStringList{text});
        QVERIFY(!label.isElided());
        label.resize(hint.width() / 2, hint.height());
        QVERIFY(label.isElided());
        QVERIFY(label.visibleLines().constFirst().endsWith(u'…'));
        // Growing back must bring the whole text again, so the cut is always made from the full
        // text and not from the line shown before.
        label.resize(hint);
        QVERIFY(!label.isElided());

        label.setText(QStringLiteral("new"));
        QCOMPARE(label.visibleLines(), QStringList{"new"});
    }

    // A new text that takes the same room is drawn again without a new
    // layout of the label's parent (an age ticking every second); one that
    // takes more room lays the parent out again.
    void labelRelaysOutOnlyWhenItsRoomChanges()
    {
        QWidget parent;
        auto *row = new QHBoxLayout(&parent);
        auto *label = new ElidedLabel(QStringLiteral("12 seconds ago"), &parent);
        label->setFont(ThemeFont::system(13));
        row->addWidget(label);
        // The stretch takes the spare room, so the label's width follows its own hint and not the
        // 400 pixels of the parent.
        row->addStretch(1);
        parent.resize(400, 40);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        // Delivers what showing the window has queued, before the counter is installed; those
        // requests would otherwise be counted as caused by setText.
        QCoreApplication::sendPostedEvents();
        const QFontMetricsF metrics(label->font());
        // The ground for expecting no layout: both texts hold the same characters and must round
        // up to the same width in this font.
        QCOMPARE(std::ceil(metrics.horizontalAdvance(QStringLiteral("21 seconds ago"))),
                 std::ceil(metrics.horizontalAdvance(QStringLiteral("12 seconds ago"))));

        int layoutRequests = 0;
        EventCounter counter(&parent, QEvent::LayoutRequest, &layoutRequests);
        const int width = label->width();
        label->setText(QStringLiteral("21 seconds ago"));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(layoutRequests, 0);
        QCOMPARE(label->visibleLines(), QStringList{"21 seconds ago"});
        QCOMPARE(label->width(), width);

        label->setText(QStringLiteral("21 minutes and 40 seconds ago"));
        QCoreApplication::sendPostedEvents();
        QVERIFY(layoutRequests > 0);
        QVERIFY(label->width() > width);
        QCOMPARE(label->visibleLines(), QStringList{"21 minutes and 40 seconds ago"});
        QVERIFY(!label->isElided());
    }

    void wrappingLabelHeight()
    {
        ElidedLabel label(QStringLiteral("alpha beta gamma delta epsilon zeta eta theta"));
        label.setFont(ThemeFont::system(13));
        label.setMaximumLines(2);
        QVERIFY(label.hasHeightForWidth());
        QVERIFY(label.sizePolicy().hasHeightForWidth());
        const int step = int(std::ceil(QFontMetricsF(label.font()).lineSpacing()));
        QCOMPARE(label.heightForWidth(2000), step);
        // At 60 pixels the text needs more than two lines, and the limit of two caps the height.
        QCOMPARE(label.heightForWidth(60), 2 * step);
        QCOMPARE(label.sizeHint().height(), label.heightForWidth(label.sizeHint().width()));

        label.resize(60, 2 * step);
        QCOMPARE(label.visibleLines().size(), 2);
        QVERIFY(label.isElided());
        label.setMaximumLines(0);   // never fewer than one line
        QCOMPARE(label.maximumLines(), 1);
        // With a single line the height is the same at any width, so the label stops asking
        // layouts for a height by width.
        QVERIFY(!label.hasHeightForWidth());
    }
};

QTEST_MAIN(OutsideTextTest)
#include "tst_outsidetext.moc"
