/*
 * Makes a ChatText readable to assistive technology through Qt's accessibility interfaces. A
 * factory entry matches objects that cast to ChatText and gives each a text interface, which
 * answers questions about text, caret and selection by asking the widget afresh, and builds its
 * link children on demand. A link keeps only its index and a guarded pointer, so the widget stays
 * the one source of content. Rectangles go out in screen coordinates and points come in as such,
 * while the widget works in its own.
 */
#include "dashboard/chat/chattextaccessible.h"

#include "dashboard/chat/chattext.h"
#include "theme/accessiblefactory.h"
#include "theme/leafaccessible.h"

#include "theme/ownaccessiblewidget.h"
#include <QPointer>
#include <QScrollArea>

#include <algorithm>
#include <tuple>

namespace {

// One link of a text. The text's links never change, so a link stays valid
// as long as its text lives; the text's interface deletes its links with it.
class LinkAccessible : public LeafAccessible, public QAccessibleActionInterface
{
public:
    LinkAccessible(ChatText *text, int index) : LeafAccessible(text), m_text(text), m_index(index) {}

    // The guarded pointer turns null when the widget is destroyed, so a link still held by then
    // reports itself invalid. Whatever reads the widget here tests this first.
    bool isValid() const override { return m_text && m_index < m_text->links().size(); }
    int index() const { return m_index; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        const ChatText::Link &link = m_text->links().at(m_index);
        switch (t) {
        case QAccessible::Name: return link.text;
        case QAccessible::Description:
        case QAccessible::Value: return link.target;
        default: return {};
        }
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect area = m_text->linkRect(m_index);
        return QRect(m_text->mapToGlobal(area.topLeft()), area.size());
    }
    QAccessible::Role role() const override { return QAccessible::Link; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            // A dead link reports this flag alone; the lines below would dereference a null
            // pointer.
            state.invalid = true;
            return state;
        }
        state.linked = true;
        state.focusable = true;
        // The widget holds the keyboard focus for all its links, so both conditions are needed: a
        // remembered link in an unfocused text is not focused.
        state.focused = m_text->hasFocus() && m_text->focusedLink() == m_index;
        state.invisible = !m_text->isVisible();
        const QRect area = m_text->linkRect(m_index);
        // The visible region leaves out what ancestors clip, so a link scrolled out of view is
        // offscreen though its widget counts as visible. A link showing in part is not offscreen.
        state.offscreen = m_text->visibleRegion().intersected(area).isEmpty();
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: with two base classes the action part has its own address, which a
        // bare this turned into a void pointer would miss.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        if (action == pressAction() && isValid())
            m_text->activateLink(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<ChatText> m_text;
    int m_index;
};

// The text as a label, with its links as children; its characters, words
// and lines can be read one by one and selected.
class ChatTextInterface : public OwnAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit ChatTextInterface(ChatText *text) : OwnAccessibleWidget(text, QAccessible::StaticText) {}
    ~ChatTextInterface() override
    {
        // Registered interfaces belong to Qt's cache, so they are deleted by id. Nothing here
        // touches the widget, which may already be going.
        for (const QAccessible::Id id : std::as_const(m_links))
            QAccessible::deleteAccessibleInterface(id);
    }

    ChatText *chatText() const { return static_cast<ChatText *>(widget()); }

    int childCount() const override { return int(chatText()->links().size()); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // New slots hold 0, meaning not made yet: if the list has 2 slots and the text now has 5
        // links, slots 2 to 4 are added and the ids before them stay.
        if (m_links.size() < childCount()) // text added at the end brings links
            m_links.resize(childCount(), 0);
        // An id of 0 finds no interface and falls through to the making below; a link made earlier
        // is returned again, so callers keep seeing the same object.
        if (QAccessibleInterface *made = QAccessible::accessibleInterface(m_links.at(index)))
            return made;
        auto *link = new LinkAccessible(chatText(), index);
        m_links[index] = QAccessible::registerAccessibleInterface(link);
        return link;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *link = dynamic_cast<const LinkAccessible *>(child);
        // The parent test turns away links of another ChatText, whose index would mean nothing
        // here.
        return link && link->parent() == this ? link->index() : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint at = chatText()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < childCount(); ++i) {
            if (chatText()->linkRect(i).contains(at))
                return child(i);
        }
        return nullptr;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = OwnAccessibleWidget::state();
        state.selectableText = true;
        state.multiLine = true;
        state.readOnly = true;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return OwnAccessibleWidget::interface_cast(type);
    }

    // QAccessibleTextInterface: offsets into the text as shown.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && chatText()->hasSelectedText())
            std::tie(*startOffset, *endOffset) = chatText()->selectionOffsets();
    }
    int selectionCount() const override { return chatText()->hasSelectedText() ? 1 : 0; }
    // At most one selection is ever reported, so adding one is the same call as setting selection
    // 0.
    void addSelection(int startOffset, int endOffset) override { chatText()->selectOffsets(startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        // Selecting an empty range at the caret drops the selection and leaves the caret where it
        // was.
        if (selectionIndex == 0)
            chatText()->selectOffsets(cursorPosition(), cursorPosition());
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            chatText()->selectOffsets(startOffset, endOffset);
    }
    int cursorPosition() const override { return chatText()->caretOffset(); }
    void setCursorPosition(int position) override { chatText()->selectOffsets(position, position); }

    QString text(int startOffset, int endOffset) const override
    {
        const QString shown = chatText()->text();
        startOffset = std::clamp(startOffset, 0, int(shown.size()));
        // Clamped against the start already clamped, so the bounds never cross. With 10
        // characters, 8 to 25 gives 8 to 10, and 7 to 3 gives an empty string.
        endOffset = std::clamp(endOffset, startOffset, int(shown.size()));
        return shown.mid(startOffset, endOffset - startOffset);
    }
    // The overload above hides the inherited one by name, so it is declared again here.
    QString text(QAccessible::Text t) const override { return OwnAccessibleWidget::text(t); }
    int characterCount() const override { return int(chatText()->text().size()); }

    // Lines are the lines as laid out; the rest is Qt's reading of the text.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                             int *endOffset) const override
    {
        if (boundary != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textBeforeOffset(offset, boundary, startOffset, endOffset);
        const int start = lineAt(offset).first;
        return start > 0 ? lineText(lineAt(start - 1), startOffset, endOffset) : noLine(startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                         int *endOffset) const override
    {
        if (boundary != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textAtOffset(offset, boundary, startOffset, endOffset);
        return lineText(lineAt(offset), startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                            int *endOffset) const override
    {
        if (boundary != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textAfterOffset(offset, boundary, startOffset, endOffset);
        const int end = lineAt(offset).second;
        // The end is exclusive, hence also the next line's first offset, unless it is the end of
        // the text.
        return end < characterCount() ? lineText(lineAt(end), startOffset, endOffset) : noLine(startOffset, endOffset);
    }

    QRect characterRect(int offset) const override
    {
        const QRect area = chatText()->characterRect(offset);
        return area.isNull() ? QRect() : QRect(chatText()->mapToGlobal(area.topLeft()), area.size());
    }
    int offsetAtPoint(const QPoint &point) const override { return chatText()->offsetAt(chatText()->mapFromGlobal(point)); }
    void scrollToSubstring(int startIndex, int) override
    {
        const QRect area = chatText()->characterRect(startIndex);
        // A character without a rectangle scrolls nothing. Otherwise only the nearest scroll area
        // around the text moves.
        for (QWidget *up = chatText()->parentWidget(); up && !area.isNull(); up = up->parentWidget()) {
            if (auto *scroller = qobject_cast<QScrollArea *>(up)) {
                // ensureVisible() takes coordinates of the scrolled widget, and margins around the
                // point. The full width and height as margins about the centre show the whole
                // character with some room to spare.
                const QPoint at = chatText()->mapTo(scroller->widget(), area.center());
                scroller->ensureVisible(at.x(), at.y(), area.width(), area.height());
                return;
            }
        }
    }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    // The line at an offset; the end of the text belongs to the last line.
    std::pair<int, int> lineAt(int offset) const
    {
        // A caret after the last of 20 characters is at offset 20, where no character stands, so
        // 19 is looked up.
        return chatText()->lineAround(offset >= characterCount() ? characterCount() - 1 : offset);
    }
    QString lineText(std::pair<int, int> line, int *startOffset, int *endOffset) const
    {
        *startOffset = line.first;
        *endOffset = line.second;
        return text(line.first, line.second);
    }
    static QString noLine(int *startOffset, int *endOffset)
    {
        *startOffset = *endOffset = -1;
        return {};
    }

    // One id for each link index; mutable because the const child() fills it.
    mutable QList<QAccessible::Id> m_links;
};

bool chatText(const QObject *object)
{
    return qobject_cast<const ChatText *>(object) != nullptr;
}

QAccessibleInterface *chatTextInterface(QObject *object)
{
    // The static cast relies on chatText() having accepted the object.
    return new ChatTextInterface(static_cast<ChatText *>(object));
}

} // namespace

namespace ChatTextAccessible {

void install()
{
    AccessibleFactory::add<ChatTextInterface>(AccessibleFactory::Claimant::ownClass, chatText, chatTextInterface);
}

} // namespace ChatTextAccessible
