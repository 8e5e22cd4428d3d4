/*
 * Exposes a widget's name and optional text to screen readers through callbacks. An AccessibleText
 * is a direct child of its widget, and that child is itself the mark: textMarked() and withText()
 * find it through of(). TextAccessible keeps no copy of the strings but calls back into the
 * AccessibleText on each query, so changed() has only to send events.
 */
#include "theme/accessibletext.h"

#include "core/textutil.h"
#include "theme/accessiblefactory.h"

#include "theme/ownaccessiblewidget.h"
#include <QFontMetrics>
#include <QPointer>
#include <QWidget>

namespace {
class TextAccessible : public OwnAccessibleWidget, public QAccessibleTextInterface
{
public:
    TextAccessible(QWidget *widget, AccessibleText *parts)
        : OwnAccessibleWidget(widget, parts->role()), m_parts(parts)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The text interface is offered only while the parts exist and have a text callback;
        // otherwise the base class answers, and the element has just a name and role.
        if (type == QAccessible::TextInterface && m_parts && m_parts->hasText())
            return static_cast<QAccessibleTextInterface *>(this);
        return OwnAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && m_parts)
            return m_parts->name();
        if (t == QAccessible::Value && m_parts && m_parts->hasText())
            return m_parts->text();
        // Reached for the other kinds of text, and for name and value too when the parts are gone
        // or there is no text callback.
        return TextUtil::withoutIsolates(OwnAccessibleWidget::text(t));
    }

    // QAccessibleTextInterface: the text, read only, without a caret.
    QString text(int startOffset, int endOffset) const override
    {
        const QString whole = wholeText();
        // Offsets from a reader may lie outside the text, so both are clamped, and a negative end
        // means the end of the text. With 5 characters, (2, -1) gives the last 3, and (4, 2)
        // raises the end to 4 and gives an empty string.
        const int start = std::clamp(startOffset, 0, int(whole.size()));
        const int end = std::clamp(endOffset < 0 ? int(whole.size()) : endOffset, start, int(whole.size()));
        return whole.mid(start, end - start);
    }
    int characterCount() const override { return int(wholeText().size()); }
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    // -1 says that no character lies at the point, as the positions of painted characters are not
    // known here.
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    QString wholeText() const { return m_parts ? m_parts->text() : QString(); }

    // Guarded because the interface can outlive the AccessibleText; once that is deleted, the
    // pointer is null and wholeText() is empty.
    QPointer<AccessibleText> m_parts;
};

bool textMarked(const QObject *object)
{
    return AccessibleText::of(object) != nullptr;
}

QAccessibleInterface *withText(QObject *object)
{
    return new TextAccessible(static_cast<QWidget *>(object), AccessibleText::of(object));
}
} // namespace

AccessibleText::AccessibleText(QWidget *widget, Parts parts)
    : QObject(widget), m_widget(widget), m_parts(std::move(parts))
{
    // The base constructor has already made this object a child of widget, and m_parts is filled,
    // so remake() finds the mark and can build a complete interface.
    AccessibleFactory::add<TextAccessible>(AccessibleFactory::Claimant::text, textMarked, withText);
    AccessibleFactory::remake(widget);
}

AccessibleText *AccessibleText::attach(QWidget *widget, Parts parts)
{
    return new AccessibleText(widget, std::move(parts));
}

AccessibleText *AccessibleText::of(const QObject *object)
{
    // Direct children only: a marked widget deeper inside must not make its container count as
    // marked.
    return object ? object->findChild<AccessibleText *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QString AccessibleText::name() const
{
    return m_parts.name ? TextUtil::withoutIsolates(m_parts.name()) : QString();
}

QString AccessibleText::text() const
{
    return m_parts.text ? TextUtil::withoutIsolates(m_parts.text()) : QString();
}

void AccessibleText::changed()
{
    if (!QAccessible::isActive())
        return;
    // The name is announced even if only the text changed, since the caller does not say which
    // did.
    QAccessibleEvent named(m_widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    if (hasText()) {
        QAccessibleEvent text(m_widget, QAccessible::VisibleDataChanged);
        QAccessible::updateAccessibility(&text);
    }
}
