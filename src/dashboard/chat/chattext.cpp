/*
 * Shows one message as read-only text from a QTextDocument that is laid out on demand. The size
 * queries, hit tests, accessibility geometry and painting here first ask for the layout at the
 * width they need, because they share one document and a height query may have left it at another
 * width. Positions come in two kinds, document positions and offsets into text() without isolates,
 * and the mapping functions convert between them. Mouse, keyboard and accessibility calls change
 * one shared cursor, which holds both the selection and the caret. A change of text, font or
 * bubble must drop the cached heights that depend on it.
 */
#include "dashboard/chat/chattext.h"

#include "core/textutil.h"
#include "dashboard/chat/chattextaccessible.h"
#include "theme/contextmenu.h"
#include "theme/ds.h"
#include "theme/focusring.h"
#include "theme/outsidetext.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QPainter>
#include <QPointer>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextDocumentFragment>
#include <QTextOption>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// --- style
constexpr int kReadingChars = 80;
constexpr int kNarrowestChars = 8;
constexpr qreal kLinkFocusOutset = 3;
constexpr qreal kLinkFocusRadius = 4;
constexpr qreal kLinkFocusOpacity = 0.16;
} // namespace

// The document must hold its text before findLinks(), updateName() and fontChanged() run, as all
// three read it.
ChatText::ChatText(const QString &text, Format format, QWidget *parent) : QWidget(parent)
{
    ChatTextAccessible::install();

    // Without this, every appendHtml() would be kept as an undo step that nothing here can use.
    m_document.setUndoRedoEnabled(false);
    // QTextDocument has a margin of its own by default. With none, textOrigin() is exactly where
    // the document starts, which the coordinate conversions rely on.
    m_document.setDocumentMargin(0);
    QTextOption option = m_document.defaultTextOption();
    // A word longer than the line, such as a long address, is broken inside rather than running
    // past the widget's edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_document.setDefaultTextOption(option);
    m_document.setDefaultFont(font());
    if (format == Format::html)
        m_document.setHtml(text);
    else
        m_document.setPlainText(text);
    m_selection = QTextCursor(&m_document);
    findLinks();

    updateName();
    // Tab does not stop here by itself: the focus comes with a click or from a call such as
    // focusLastLink().
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true); // the pointer turns into a hand over links
    setCursor(Qt::IBeamCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    fontChanged();
}

void ChatText::setSpeaker(const QString &speaker)
{
    m_speaker = speaker;
    updateName();
}

// The name holds a copy of the text, so this must run after each change of the text or the
// speaker. Speaker "You" and text "Hello" give "You: Hello".
void ChatText::updateName()
{
    setAccessibleName(m_speaker.isEmpty() ? text() : m_speaker + QStringLiteral(": ") + text());
}

// The cached heights include the padding and border, and those also decide how much width is left
// for the text. The layout itself needs no reset, since layOut() compares the resulting text
// width.
void ChatText::setBubble(const Bubble &bubble)
{
    m_bubble = bubble;
    m_heights.clear();
    m_lastHeight = -1;
    updateGeometry();
    update();
}

void ChatText::setColor(const QColor &color)
{
    m_color = color;
    update();
}

// This width includes the bubble's padding and border. The cached heights stay valid because they
// are stored by widget width, which this limit does not change.
void ChatText::setMaximumTextWidth(int width)
{
    m_maxTextWidth = width;
    updateGeometry();
}

// Without the isolates around links' texts.
QString ChatText::text() const
{
    return TextUtil::withoutIsolates(m_document.toPlainText());
}

QString ChatText::selectedText() const
{
    return TextUtil::withoutIsolates(m_selection.selection().toPlainText());
}

bool ChatText::hasSelectedText() const
{
    return m_selection.hasSelection();
}

// The caret ends up at the end of the document, with the anchor at its start.
void ChatText::selectAll()
{
    m_selection.select(QTextCursor::Document);
    update();
    tellSelection();
}

// The list is built on first use and kept until appendHtml() marks it as out of date. It is in
// ascending order, which documentPosition() and textOffset() both need.
const QList<int> &ChatText::isolates() const
{
    if (!m_isolatesKnown) {
        m_isolates.clear();
        const QString shown = m_document.toPlainText();
        for (int i = 0; i < shown.size(); ++i) {
            // These are the four Unicode directional isolate characters, U+2066 to U+2069. They
            // take up document positions but no offsets in text().
            if (shown.at(i).unicode() >= 0x2066 && shown.at(i).unicode() <= 0x2069)
                m_isolates.append(i);
        }
        m_isolatesKnown = true;
    }
    return m_isolates;
}

// Each isolate at or before the position reached so far pushes it on by one. With isolates at 4
// and 9, offset 4 becomes 5 and stops there, while offset 8 becomes 9 and then 10. Offsets outside
// the text are brought to its start or end.
int ChatText::documentPosition(int offset) const
{
    int position = std::max(offset, 0);
    for (const int isolate : isolates()) {
        if (isolate > position)
            break;
        ++position;
    }
    return std::min(position, m_document.characterCount() - 1);
}

// Subtracts the isolates that lie before the position. With isolates at 4 and 9, position 10 gives
// 8, and position 4, an isolate itself, gives 4, the offset of the character after it.
int ChatText::textOffset(int position) const
{
    const QList<int> &all = isolates();
    return position - int(std::lower_bound(all.cbegin(), all.cend(), position) - all.cbegin());
}

// The start is never after the end, whichever way the selection was made; caretOffset() tells at
// which end the caret is.
std::pair<int, int> ChatText::selectionOffsets() const
{
    return {textOffset(m_selection.selectionStart()), textOffset(m_selection.selectionEnd())};
}

int ChatText::caretOffset() const
{
    return textOffset(m_selection.position());
}

// The first call drops the old selection and sets the anchor, the second moves only the caret. A
// start after the end therefore gives a selection with the caret in front.
void ChatText::selectOffsets(int start, int end)
{
    m_selection.setPosition(documentPosition(start));
    m_selection.setPosition(documentPosition(end), QTextCursor::KeepAnchor);
    update();
    tellSelection();
}

// Returns early when no assistive technology is in use, which spares mapping the offsets on every
// selection change.
void ChatText::tellSelection()
{
    if (!QAccessible::isActive())
        return;
    const auto [start, end] = selectionOffsets();
    QAccessibleTextSelectionEvent selection(this, start, end);
    selection.setCursorPosition(caretOffset());
    QAccessible::updateAccessibility(&selection);
}

QRect ChatText::characterRect(int offset) const
{
    const int position = documentPosition(offset);
    // The last document position lies behind the final character, so there is nothing to show a
    // rectangle for.
    if (offset < 0 || position >= m_document.characterCount() - 1)
        return {};
    layOut(width() - chromeWidth());
    const QTextBlock block = m_document.findBlock(position);
    const int inBlock = position - block.position();
    const QTextLine line = block.layout()->lineForTextPosition(inBlock);
    if (!line.isValid())
        return {};
    const qreal x1 = line.cursorToX(inBlock);
    // A line feed at the end of a paragraph has no next cursor place on its line, so its rectangle
    // ends where the line's text ends.
    const qreal x2 = inBlock + 1 <= line.textStart() + line.textLength() ? line.cursorToX(inBlock + 1)
                                                                         : line.x() + line.naturalTextWidth();
    const QPointF blockAt = m_document.documentLayout()->blockBoundingRect(block).topLeft();
    // In right-to-left text the next cursor place is to the left, so the edges are put in order
    // first.
    return QRectF(std::min(x1, x2), line.y(), std::abs(x2 - x1), line.height())
        .translated(blockAt + textOrigin())
        .toAlignedRect();
}

// An exact hit gives -1 beside the text, where cursorPosition() would give the nearest place
// instead.
int ChatText::offsetAt(const QPoint &point) const
{
    layOut(width() - chromeWidth());
    const int position = m_document.documentLayout()->hitTest(point - textOrigin(), Qt::ExactHit);
    return position < 0 ? -1 : textOffset(position);
}

// The end offset is exclusive. In "ab\ncd", offset 0 gives 0 to 3, line feed included, and offset
// 4 gives 3 to 5.
std::pair<int, int> ChatText::lineAround(int offset) const
{
    const int count = int(text().size());
    if (count == 0)
        return {0, 0};
    // An offset at or past the end counts as the last character, so a caret behind the text still
    // gets the last line.
    const int position = documentPosition(std::clamp(offset, 0, count - 1));
    layOut(width() - chromeWidth());
    const QTextBlock block = m_document.findBlock(position);
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    if (!line.isValid()) // an empty paragraph: its line feed
        return {textOffset(block.position()), textOffset(block.position()) + 1};
    const int start = block.position() + line.textStart();
    int end = start + line.textLength();
    // The last line of a paragraph holds its line feed, as in other texts.
    if (line.lineNumber() == block.layout()->lineCount() - 1 && block.next().isValid())
        end = block.position() + block.length();
    return {textOffset(start), std::min(textOffset(end), count)};
}

// The border is one pixel wide on each side, hence the 2. Padding of 12 left and right with a
// border makes 26.
int ChatText::chromeWidth() const
{
    return m_bubble.padding.left() + m_bubble.padding.right() + (m_bubble.border.isValid() ? 2 : 0);
}

int ChatText::chromeHeight() const
{
    return m_bubble.padding.top() + m_bubble.padding.bottom() + (m_bubble.border.isValid() ? 2 : 0);
}

QPoint ChatText::textOrigin() const
{
    const int border = m_bubble.border.isValid() ? 1 : 0;
    return {m_bubble.padding.left() + border, m_bubble.padding.top() + border};
}

// Const because the size and geometry queries need it; the document and the width it was laid out
// for are mutable. Call it before reading any position from the layout.
void ChatText::layOut(qreal textWidth) const
{
    // QTextDocument takes a width of -1 as no wrapping, so a widget narrower than its padding must
    // not pass a negative one. It also keeps the -1 that marks a stale layout from ever matching a
    // request.
    textWidth = qMax<qreal>(1, textWidth);
    if (textWidth == m_laidOutWidth)
        return;
    m_document.setTextWidth(textWidth);
    m_laidOutWidth = textWidth;
}

int ChatText::widestWidth() const
{
    // Without a widest width, about a line of reading.
    return m_maxTextWidth == QWIDGETSIZE_MAX ? QFontMetrics(font()).averageCharWidth() * kReadingChars
                                             : m_maxTextWidth;
}

QSize ChatText::sizeHint() const
{
    const int widest = widestWidth();
    // Rounding up and one spare pixel keep the widest line from wrapping for a fraction of a
    // pixel. A natural width of 200.3 with a limit of 240 and 24 of padding gives min(202, 216),
    // so the hint is 226 wide.
    const int textWidth = qMin(int(std::ceil(m_naturalWidth)) + 1, widest - chromeWidth());
    const int width = textWidth + chromeWidth();
    // Layouts size wrapped text by heightForWidth: the hint's height is the
    // latest one known (or a line) rather than the cost of another layout.
    const int height = m_heights.value(width, m_lastHeight >= 0 ? m_lastHeight
                                                                : QFontMetrics(font()).lineSpacing() + chromeHeight());
    return {width, height};
}

QSize ChatText::minimumSizeHint() const
{
    // A text shorter than the narrowest width keeps its own width, so the minimum never exceeds
    // the size hint.
    const int width = qMin(sizeHint().width(), chromeWidth() + QFontMetrics(font()).averageCharWidth() * kNarrowestChars);
    return {width, QFontMetrics(font()).lineSpacing() + chromeHeight()};
}

bool ChatText::hasHeightForWidth() const
{
    return true;
}

// Each width is laid out once and its height kept until the text, font or bubble changes. The
// layout stays at the width asked for here, which need not be the widget's own.
int ChatText::heightForWidth(int width) const
{
    if (const auto known = m_heights.constFind(width); known != m_heights.cend())
        return *known;
    layOut(width - chromeWidth());
    const int height = int(std::ceil(m_document.size().height())) + chromeHeight();
    m_heights.insert(width, height);
    m_lastHeight = height;
    return height;
}

bool ChatText::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        // The address a click opens, which a link's text may not be.
        const QString link = linkAt(help->pos());
        if (link.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), OutsideText::toolTip(link), this);
        // Handled in both cases, so a tool tip set on the widget itself does not appear over the
        // text.
        return true;
    }
    return QWidget::event(event);
}

void ChatText::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (m_bubble.background.isValid() || m_bubble.border.isValid()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(m_bubble.border.isValid() ? QPen(m_bubble.border, 1) : QPen(Qt::NoPen));
        painter.setBrush(m_bubble.background.isValid() ? QBrush(m_bubble.background) : QBrush(Qt::NoBrush));
        // A one-pixel pen is centred on its path, so the half pixel inwards puts the border on
        // whole pixels inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_bubble.radius, m_bubble.radius);
    }
    layOut(width() - chromeWidth());
    // Must come before the translation, since linkRect() already gives widget coordinates, and
    // before the text, so that the tint lies behind it.
    paintFocusedLink(painter);
    const QPoint origin = textOrigin();
    painter.translate(origin);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.palette.setColor(QPalette::Text, m_color.isValid() ? m_color : palette().color(QPalette::WindowText));
    // The layout draws in document coordinates, so the area to repaint is moved by the same origin
    // as the painter.
    context.clip = QRectF(event->rect().translated(-origin));
    if (m_selection.hasSelection()) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = m_selection;
        const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
        selection.format.setBackground(palette().brush(group, QPalette::Highlight));
        selection.format.setForeground(palette().brush(group, QPalette::HighlightedText));
        context.selections.append(selection);
    }
    m_document.documentLayout()->draw(&painter, context);
}

void ChatText::paintFocusedLink(QPainter &painter) const
{
    // A tinted pill behind the link: a ring would not fit around a line of text.
    if (m_focusedLink < 0 || !hasFocus() || !FocusRing::keyboardMode())
        return;
    // Restored below so that the pen, brush and render hint set here do not reach the text
    // drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DS::withOpacity(DS::blue(), kLinkFocusOpacity));
    painter.drawRoundedRect(QRectF(linkRect(m_focusedLink)).adjusted(-kLinkFocusOutset, 0, kLinkFocusOutset, 0),
                            kLinkFocusRadius, kLinkFocusRadius);
    painter.restore();
}

// A fuzzy hit takes the nearest place in the text, so a drag goes on selecting beside or below the
// lines.
int ChatText::cursorPosition(const QPoint &point) const
{
    layOut(width() - chromeWidth());
    return m_document.documentLayout()->hitTest(point - textOrigin(), Qt::FuzzyHit);
}

QString ChatText::linkAt(const QPoint &point) const
{
    layOut(width() - chromeWidth());
    return m_document.documentLayout()->anchorAt(point - textOrigin());
}

// The document lays out its changed paragraphs itself at the width it has, so the laid-out width
// stays valid, but the heights do not.
void ChatText::appendHtml(const QString &html, int lineBreaks)
{
    // The links before the old end stay as found; one ending there may go on.
    const int oldEnd = m_document.characterCount() - 1;
    // A link that touches the old end is removed and found again as a whole, so that appended text
    // with the same target joins it.
    while (!m_links.isEmpty() && m_links.last().end >= oldEnd)
        m_links.removeLast();
    const int from = m_links.isEmpty() ? 0 : m_links.last().end;
    QTextCursor end(&m_document);
    end.movePosition(QTextCursor::End);
    for (int i = 0; i < lineBreaks; ++i)
        end.insertBlock();
    end.insertHtml(html);
    findLinks(from);
    m_isolatesKnown = false;
    updateName();
    // Measured again only while the text is narrower than the widget may grow.
    if (m_naturalWidth < widestWidth())
        measureNaturalWidth();
    forgetHeights();
    updateGeometry();
    update();
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

// Only appends to the list, so the caller must first remove the links that end after the given
// position, or they would be listed twice.
void ChatText::findLinks(int from)
{
    for (QTextBlock block = m_document.findBlock(from); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Fragments that end by the given position belong to what was searched before.
            if (fragment.position() + fragment.length() <= from)
                continue;
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isAnchor() || format.anchorHref().isEmpty())
                continue;
            const int start = fragment.position(), end = fragment.position() + fragment.length();
            // A link's text in several formats (bold in it) comes in several fragments.
            if (!m_links.isEmpty() && m_links.last().end == start && m_links.last().target == format.anchorHref()) {
                // Pieces are joined only when they touch and have the same target. A paragraph
                // break takes a position of its own, so pieces on either side of it stay separate
                // links.
                m_links.last().end = end;
                m_links.last().text += TextUtil::withoutIsolates(fragment.text());
            } else {
                m_links.append({TextUtil::withoutIsolates(fragment.text()), format.anchorHref(), start, end});
            }
        }
    }
}

QRectF ChatText::lineRect(int position) const
{
    if (position < 0 || position >= m_document.characterCount() - 1)
        return {};
    layOut(width() - chromeWidth());
    const QTextBlock block = m_document.findBlock(position);
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    if (!line.isValid())
        return {};
    const QPointF blockAt = m_document.documentLayout()->blockBoundingRect(block).topLeft();
    return QRectF(line.x(), line.y(), line.naturalTextWidth(), line.height()).translated(blockAt + textOrigin());
}

QRect ChatText::linkRect(int index) const
{
    if (index < 0 || index >= m_links.size())
        return {};
    const Link &link = m_links.at(index);
    layOut(width() - chromeWidth());
    QRectF area;
    for (QTextBlock block = m_document.findBlock(link.start); block.isValid() && block.position() < link.end;
         block = block.next()) {
        const QTextLayout *layout = block.layout();
        const QPointF blockAt = m_document.documentLayout()->blockBoundingRect(block).topLeft();
        const int from = std::max(link.start - block.position(), 0);
        const int to = std::min(link.end - block.position(), block.length());
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int lineFrom = std::max(from, line.textStart());
            const int lineTo = std::min(to, line.textStart() + line.textLength());
            if (lineFrom >= lineTo)
                continue;
            const qreal x1 = line.cursorToX(lineFrom), x2 = line.cursorToX(lineTo);
            area |= QRectF(std::min(x1, x2), line.y(), std::abs(x2 - x1), line.height()).translated(blockAt);
        }
    }
    return area.toAlignedRect().translated(textOrigin());
}

void ChatText::activateLink(int index)
{
    if (index >= 0 && index < m_links.size())
        emit linkActivated(m_links.at(index).target);
}

// With two links, steps forward from the text give 0, then 1, then -1 and false. Without links,
// the first step forward already returns false.
bool ChatText::stepLink(bool forward)
{
    if (forward) {
        if (m_focusedLink + 1 < m_links.size()) {
            setFocusedLink(m_focusedLink + 1);
            return true;
        }
        setFocusedLink(-1);
        return false;
    }
    if (m_focusedLink >= 0) {
        // From the first link this gives -1, the text itself, which still counts as a step within
        // the widget.
        setFocusedLink(m_focusedLink - 1);
        return true;
    }
    return false;
}

void ChatText::focusLastLink(Qt::FocusReason reason)
{
    // The focus must come first, because setFocusedLink() tells screen readers only about a widget
    // that has it. Without links the index is -1 and the text itself is focused.
    setFocus(reason);
    setFocusedLink(int(m_links.size()) - 1);
}

void ChatText::setFocusedLink(int index)
{
    if (index == m_focusedLink)
        return;
    m_focusedLink = index;
    // The link's tint is painted only in keyboard mode, so a link focused by a call must switch it
    // on.
    if (index >= 0)
        FocusRing::setKeyboardMode(true);
    update();
    if (!hasFocus() || !QAccessible::isActive())
        return;
    // A screen reader follows the focus to the link (its text, then where it
    // goes) or back to the message.
    QAccessibleEvent focus(this, QAccessible::Focus);
    // A link's index is also its child index. Without a child, the event means the text as a
    // whole.
    if (index >= 0)
        focus.setChild(index);
    QAccessible::updateAccessibility(&focus);
}

// The link is only remembered here; the release decides whether it was a click. Shift keeps the
// anchor and extends the selection, while a plain press drops it.
void ChatText::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressedLink = linkAt(event->position().toPoint());
    m_pressedAt = event->position().toPoint();
    m_selecting = true;
    const int at = cursorPosition(m_pressedAt);
    if (at >= 0) {
        if (event->modifiers() & Qt::ShiftModifier)
            m_selection.setPosition(at, QTextCursor::KeepAnchor);
        else
            m_selection.setPosition(at);
    }
    update();
}

void ChatText::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (m_selecting && (event->buttons() & Qt::LeftButton)) {
        // Once cleared, the link stays cleared until the next press, even if the pointer comes
        // back to where it started.
        if ((point - m_pressedAt).manhattanLength() >= QApplication::startDragDistance())
            m_pressedLink.clear(); // a drag selects, it does not follow the link
        const int at = cursorPosition(point);
        if (at >= 0 && at != m_selection.position()) {
            m_selection.setPosition(at, QTextCursor::KeepAnchor);
            update();
        }
        return;
    }
    setCursor(linkAt(point).isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
}

// Screen readers hear of a dragged selection once, here, rather than on each move.
void ChatText::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_selecting = false;
    tellSelection();
    const QString link = std::exchange(m_pressedLink, QString());
    // A click counts only if it selected nothing and ended on the same address it began on, so a
    // short drag over one character does not open the link either.
    if (!link.isEmpty() && !m_selection.hasSelection() && linkAt(event->position().toPoint()) == link)
        emit linkActivated(link);
}

// The selecting flag stays off, so moving the mouse with the button still down does not change the
// selected word.
void ChatText::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int at = cursorPosition(event->position().toPoint());
    if (at < 0)
        return;
    m_selection.setPosition(at);
    m_selection.select(QTextCursor::WordUnderCursor);
    m_pressedLink.clear();
    update();
    tellSelection();
}

void ChatText::keyPressEvent(QKeyEvent *event)
{
    const bool press = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    // The Enter key of the number pad carries the keypad modifier, which must not count as a
    // modifier here.
    if (press && m_focusedLink >= 0 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        activateLink(m_focusedLink);
        return;
    }
    if (event == QKeySequence::Copy) {
        copySelection();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    // Other keys, and Return or Space without a focused link, take the default path and can reach
    // the parent widget.
    QWidget::keyPressEvent(event);
}

void ChatText::focusOutEvent(QFocusEvent *event)
{
    // A menu or a switch to another window takes the focus only for a while, so the link is still
    // focused when it comes back.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        m_focusedLink = -1;
    // The selection stays while a menu is open or another window is active.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason
        && m_selection.hasSelection()) {
        m_selection.clearSelection();
    }
    update();
    QWidget::focusOutEvent(event);
}

void ChatText::contextMenuEvent(QContextMenuEvent *event)
{
    ContextMenu *menu = ContextMenu::on(this, ContextMenu::Look::light);
    // Copy takes the text selected when the menu opened, whatever happens to
    // this view meanwhile.
    QPointer<ChatText> self(this);
    // Taken by value, so text appended or a selection changed while the menu is open does not
    // alter what Copy reports.
    const QString selected = m_selection.hasSelection() ? selectedText() : QString();
    QAction *copy = menu->addItem(QStringLiteral("Copy"), [self, selected] {
        if (self)
            emit self->copyRequested(selected);
    });
    copy->setEnabled(!selected.isEmpty());
    // Works on the view as it is when chosen, and does nothing if the view has been deleted by
    // then.
    menu->addItem(QStringLiteral("Select All"), [self] {
        if (self)
            self->selectAll();
    });
    menu->open(event->globalPos());
}

void ChatText::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        fontChanged();
    QWidget::changeEvent(event);
}

void ChatText::copySelection()
{
    if (m_selection.hasSelection())
        emit copyRequested(selectedText());
}

// Also the last step of the constructor, where it makes the first measurement of the text.
void ChatText::fontChanged()
{
    m_document.setDefaultFont(font());
    // The width may be the same as before while the lines are not, so the next layOut() must not
    // return early.
    m_laidOutWidth = -1;
    forgetHeights();
    measureNaturalWidth();
    updateGeometry();
    update();
}

void ChatText::forgetHeights()
{
    m_heights.clear();
    m_lastHeight = -1;
}

void ChatText::measureNaturalWidth()
{
    // The widest line, in the font's fractional advances.
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        // A line break within a paragraph is a line separator in the block's text, so each part is
        // measured as a line of its own.
        for (const QString &line : block.text().split(QChar::LineSeparator))
            widest = qMax(widest, metrics.horizontalAdvance(line));
    }
    m_naturalWidth = widest;
}
