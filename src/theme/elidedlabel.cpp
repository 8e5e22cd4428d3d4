/*
 * Shows plain text cut or wrapped to the widget's width. Setters store their value and, where it
 * affects the lines, drop the cached results through relayout; the lines are worked out again only
 * when painting or a caller asks for them. layoutLines does the breaking both for what is drawn
 * and for the height told to layouts, so the two agree. The size hint, the line counts and the
 * current lines are each cached, and a change to whatever they depend on has to clear them.
 */
#include "theme/elidedlabel.h"

#include "core/textutil.h"
#include "theme/commandlinepainter.h"
#include "theme/outsidetext.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// --- style
// A wrapping label asks for no more than this width before it wraps.
constexpr qreal kPreferredWrapWidth = 320;

// Turns each kind of line break into the separator that QTextLayout breaks at, and other control
// spacing into spaces.
QString wrappableText(const QString &text)
{
    QString s = text;
    // The pair goes first, or "\r\n" would become two breaks with an empty line between. It is
    // also the one step that changes the length, which the origin table in layoutLines allows for.
    s.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    for (QChar &c : s) {
        if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator)
            c = QChar::LineSeparator;
        else if (c == u'\t' || c == u'\v' || c == u'\f')
            c = u' ';
    }
    return s;
}

QString withoutBreaks(QString s)
{
    s.replace(QChar::LineSeparator, u' ');
    return s;
}

// Cuts text to width with "…" at the end, never after a space.
QString elided(const QFontMetricsF &metrics, const QString &text, qreal width)
{
    QString cut = metrics.elidedText(text, Qt::ElideRight, width);
    // Text that fits is left alone, even when it ends in "…" itself. Otherwise the "…" comes off,
    // then the spaces before it, and it is put back: "Fix …" becomes "Fix…".
    if (cut != text && cut.endsWith(u'…')) {
        cut.chop(1);
        while (!cut.isEmpty() && cut.back().isSpace())
            cut.chop(1);
        cut += u'…';
    }
    return cut;
}

// Holds a hyphen to what follows it: U+2060 WORD JOINER allows no line
// break on either side and takes no room. Taken out of every line again.
constexpr QChar kWordJoiner(0x2060);

QString joinedAfterHyphens(const QString &text)
{
    QString joined;
    joined.reserve(text.size() + text.count(u'-'));
    for (const QChar c : text) {
        joined.append(c);
        if (c == u'-')
            joined.append(kWordJoiner);
    }
    return joined;
}

QString withoutJoiners(QString text)
{
    text.remove(kWordJoiner);
    return text;
}

// The room a line of text needs to stand whole: its advance, and the ink of
// a last glyph that reaches past it ("t", "r"), which the line breaker counts
// too: a label as wide as the advance alone would break "Fix it" in two.
qreal inkWidth(const QFontMetricsF &metrics, const QString &line)
{
    qreal width = metrics.horizontalAdvance(line);
    // A right bearing of -0.5 adds 0.5 to the width, a positive one adds nothing. An empty line
    // has no last character to ask about.
    if (!line.isEmpty())
        width += std::max<qreal>(0, -metrics.rightBearing(line.back()));
    return width;
}

// Rounded up to whole pixels, 16.3 to 17. The hints, heightForWidth and paintEvent all use this
// step, so the height asked for holds the lines drawn.
int lineStep(const QFont &font) { return int(std::ceil(QFontMetricsF(font).lineSpacing())); }
}

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QWidget(parent), m_preferredWrapWidth(kPreferredWrapWidth)
{
    PaintedParts::install();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setText(text);
}

void ElidedLabel::setText(const QString &text)
{
    // Empty spans also take away the marks of the text before.
    setText(text, {});
}

void ElidedLabel::setText(const QString &text, const HiddenCharacters::Spans &marks)
{
    // Compared before the text, since the same text can come with other marks. Marks change no
    // line, so a repaint is enough.
    if (marks != m_marks) {
        m_marks = marks;
        update();
    }
    if (text == m_text)
        return;
    // Has to be read before m_text changes, as it is the old text's size. A wrapping label gets an
    // invalid size here and so goes on to the full relayout.
    const QSize hint = m_maxLines == 1 ? sizeHint() : QSize();
    m_text = text;
    setAccessibleName(TextUtil::withoutIsolates(OutsideText::oneLine(text)));
    // A line whose new text takes the same room (an age ticking on, a count)
    // leaves its layout as it is: it is only drawn again.
    if (hint.isValid()) {
        // The width may be the same as before, so the cached lines must be dropped by hand or the
        // old text would be drawn.
        m_layoutWidth = -1;
        m_sizeHint = {};
        if (sizeHint() == hint) {
            update();
            return;
        }
    }
    relayout();
}

void ElidedLabel::setMaximumLines(int lines)
{
    lines = std::max(1, lines);
    if (lines == m_maxLines)
        return;
    m_maxLines = lines;
    QSizePolicy policy = sizePolicy();
    // Keeps the size policy in step with hasHeightForWidth.
    policy.setHeightForWidth(lines > 1);
    setSizePolicy(policy);
    relayout();
}

void ElidedLabel::setPreferredWrapWidth(qreal width)
{
    if (width == m_preferredWrapWidth)
        return;
    m_preferredWrapWidth = width;
    relayout();
}

void ElidedLabel::setWrap(Wrap wrap)
{
    if (wrap == m_wrap)
        return;
    m_wrap = wrap;
    relayout();
}

void ElidedLabel::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void ElidedLabel::setMarkColor(const QColor &color)
{
    m_markColor = color;
    update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

// Empty text gives no lines at all. One line is cut directly; more are broken by QTextLayout until
// the text or maxLines runs out. Each entry in lines has its entry in starts.
ElidedLabel::Layout ElidedLabel::layoutLines(const QString &text, const QFont &font, qreal width, int maxLines,
                                             Wrap wrap)
{
    Layout result;
    if (text.isEmpty())
        return result;
    const QFontMetricsF metrics(font);
    // heightForWidth hands in a negative width when the margins are wider than the widget.
    width = std::max<qreal>(0, width);
    if (maxLines <= 1) {
        const QString line = OutsideText::oneLine(text);
        result.lines.append(elided(metrics, line, width));
        result.elided = result.lines.last() != line;
        qsizetype start = 0;
        while (start < text.size() && text.at(start).isSpace())
            ++start;
        result.starts.append(start);
        return result;
    }

    const bool command = wrap == Wrap::command && text.contains(u'-');
    const QString s = command ? joinedAfterHyphens(wrappableText(text)) : wrappableText(text);
    const auto shown = [command](const QString &part) { return command ? withoutJoiners(part) : part; };
    // Where each character of s comes from in text.
    std::vector<qsizetype> origin;
    origin.reserve(size_t(s.size()) + 1);
    // For the command "a-b\r\nc", s holds a, hyphen, joiner, b, separator, c, and origin becomes
    // 0, 1, 2, 2, 3, 5, then 6 for the end. The joiner takes no step in text and the "\r\n" takes
    // two.
    for (qsizetype k = 0, from = 0; k < s.size(); ++k) {
        origin.push_back(from);
        // The joiner right after a hyphen is the added one; a joiner elsewhere came with the text
        // and counts as a character of it.
        if (command && s.at(k) == kWordJoiner && k > 0 && s.at(k - 1) == u'-')
            continue; // put in here, not in text
        from += from + 1 < text.size() && text.at(from) == u'\r' && text.at(from + 1) == u'\n' ? 2 : 1;
    }
    // One entry past the end, for a last line with nothing but spaces left, where first reaches
    // s.size().
    origin.push_back(text.size());
    QTextLayout layout(s, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The line is filled only once it has a width, so its length must not be read before this.
        line.setLineWidth(width);
        const int start = line.textStart();
        const bool lastText = start + line.textLength() >= s.size();
        // The last allowed line takes all the remaining text, not just what the layout put on it,
        // so that the cut falls at the full width. With maxLines 3, the first two lines stay as
        // broken and the third gets the rest.
        if (int(result.lines.size()) == maxLines - 1 && !lastText) {
            const QString rest = shown(withoutBreaks(s.mid(start)).trimmed());
            result.lines.append(elided(metrics, rest, width));
            result.elided = result.lines.last() != rest;
            qsizetype first = start;
            // Skips the leading spaces that trimmed() took off, so that the start points at the
            // first character shown.
            while (first < s.size() && s.at(first).isSpace())
                ++first;
            result.starts.append(origin[size_t(first)]);
            break;
        }
        QString part = s.mid(start, line.textLength());
        // Takes off the break character as well as spaces. A blank line in the text stays as an
        // empty string and keeps its height.
        while (!part.isEmpty() && part.back().isSpace())
            part.chop(1);
        result.lines.append(shown(part));
        result.starts.append(origin[size_t(start)]);
        // Stopping here keeps a break at the very end of the text from adding an empty line.
        if (lastText)
            break;
    }
    layout.endLayout();
    return result;
}

void ElidedLabel::relayout()
{
    // The caches are emptied before the parent layout is told to ask again.
    m_layoutWidth = -1;
    m_sizeHint = {};
    m_measured.fill({});
    updateGeometry();
    update();
}

const ElidedLabel::Layout &ElidedLabel::currentLayout() const
{
    const int width = contentsRect().width();
    // Only the width is checked here; a change of text, font, line limit or wrap has to reset
    // m_layoutWidth.
    if (width != m_layoutWidth) {
        m_layout = layoutLines(m_text, font(), width, m_maxLines, m_wrap);
        m_layoutWidth = width;
    }
    return m_layout;
}

QSize ElidedLabel::sizeHint() const
{
    // Layouts ask every label of a card on each pass: the answer is kept
    // until the text, the font or the margins change.
    if (!m_sizeHint.isValid())
        m_sizeHint = measuredSizeHint();
    return m_sizeHint;
}

QSize ElidedLabel::measuredSizeHint() const
{
    const QMargins margins = contentsMargins();
    const QFontMetricsF metrics(font());
    if (m_maxLines == 1) {
        const qreal w = metrics.horizontalAdvance(OutsideText::oneLine(m_text));
        return QSize(int(std::ceil(w)), lineStep(font())).grownBy(margins);
    }
    // The widest paragraph sets the width, up to the preferred one: 120.4 asks for 121, while 500
    // asks for 320 and wraps.
    qreal natural = 0;
    for (const QString &paragraph : wrappableText(m_text).split(QChar::LineSeparator))
        natural = std::max(natural, inkWidth(metrics, paragraph));
    const int w = int(std::ceil(std::min(natural, m_preferredWrapWidth)));
    return QSize(w + margins.left() + margins.right(), heightForWidth(w + margins.left() + margins.right()));
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Room for the "…" alone, so a layout may squeeze the label down to that.
    const int w = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(QStringLiteral("…"))));
    return QSize(w, lineStep(font())).grownBy(contentsMargins());
}

bool ElidedLabel::hasHeightForWidth() const { return m_maxLines > 1; }

int ElidedLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right();
    // Layouts ask again and again, for a list of hundreds of labels: the
    // answer is kept until the text, the font or the width changes.
    auto known = std::find_if(m_measured.begin(), m_measured.end(),
                              [inner](const Measured &measured) { return measured.width == inner; });
    // The slots are refilled in turn, so a fifth width replaces the oldest. Empty text counts as
    // one line and keeps its height.
    if (known == m_measured.end()) {
        known = m_measured.begin() + m_nextMeasured;
        m_nextMeasured = (m_nextMeasured + 1) % int(m_measured.size());
        *known = {inner, std::max<int>(1, int(layoutLines(m_text, font(), inner, m_maxLines, m_wrap).lines.size()))};
    }
    return known->lines * lineStep(font()) + margins.top() + margins.bottom();
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    const QStringList &lines = currentLayout().lines;
    if (lines.isEmpty())
        return;
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_color.isValid() ? m_color : palette().color(foregroundRole()));
    const QRect box = contentsRect();
    const int step = lineStep(font());
    const int block = int(lines.size()) * step;
    int y = box.top();
    // Two lines of 17 in a box 60 high start 13 down. A block taller than its box spills over at
    // the top and the bottom alike.
    if (m_alignment & Qt::AlignVCenter)
        y += (box.height() - block) / 2;
    else if (m_alignment & Qt::AlignBottom)
        y += box.height() - block;
    const Qt::Alignment horizontal = m_alignment & Qt::AlignHorizontal_Mask;
    for (int i = 0; i < lines.size(); ++i) {
        const QRectF lineBox(box.left(), y, box.width(), step);
        if (m_wrap == Wrap::command)
            drawCommandLine(painter, lineBox, i);
        else
            painter.drawText(lineBox, int(horizontal | Qt::AlignVCenter | Qt::TextSingleLine), lines.at(i));
        y += step;
    }
}

void ElidedLabel::drawCommandLine(QPainter &painter, const QRectF &box, int index) const
{
    const Layout &layout = currentLayout();
    const QString &line = layout.lines.at(index);
    // The marks on the line's characters (an elided line's "…" is none).
    const bool elidedHere = layout.elided && index == layout.lines.size() - 1;
    // The "…" has no character in the text: an elided line of 10 characters covers 9.
    const qsizetype fromText = line.size() - (elidedHere ? 1 : 0);
    const HiddenCharacters::Spans marks =
        m_markColor.isValid() && index < layout.starts.size()
        ? HiddenCharacters::spansWithin(m_marks, layout.starts.at(index), fromText, 0)
        : HiddenCharacters::Spans();
    CommandLinePainter::draw(painter, line, marks, {font(), m_markColor, 0, m_alignment}, box);
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Both events change what the cached sizes and lines were measured with.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ContentsRectChange)
        relayout();
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No relayout is needed: currentLayout notices a new width, and the line counts are kept by
    // width.
    update();
}
