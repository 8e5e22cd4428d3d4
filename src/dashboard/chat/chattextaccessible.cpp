#include "dashboard/chat/chattextaccessible.h"

#include "dashboard/chat/chattext.h"
#include "theme/accessiblefactory.h"
#include "theme/leafaccessible.h"

#include <QAccessibleWidget>
#include <QPointer>

namespace {

// One link of a text. The text's links never change, so a link stays valid
// as long as its text lives; the text's interface deletes its links with it.
class LinkAccessible : public LeafAccessible, public QAccessibleActionInterface
{
public:
    LinkAccessible(ChatText *text, int index) : LeafAccessible(text), m_text(text), m_index(index) {}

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
            state.invalid = true;
            return state;
        }
        state.linked = true;
        state.focusable = true;
        state.focused = m_text->hasFocus() && m_text->focusedLink() == m_index;
        state.invisible = !m_text->isVisible();
        const QRect area = m_text->linkRect(m_index);
        state.offscreen = m_text->visibleRegion().intersected(area).isEmpty();
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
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

// The text as a label, with its links as children.
class ChatTextInterface : public QAccessibleWidget
{
public:
    explicit ChatTextInterface(ChatText *text) : QAccessibleWidget(text, QAccessible::StaticText) {}
    ~ChatTextInterface() override
    {
        for (const QAccessible::Id id : std::as_const(m_links))
            QAccessible::deleteAccessibleInterface(id);
    }

    ChatText *chatText() const { return static_cast<ChatText *>(widget()); }

    int childCount() const override { return int(chatText()->links().size()); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        if (m_links.size() < childCount()) // text added at the end brings links
            m_links.resize(childCount(), 0);
        if (QAccessibleInterface *made = QAccessible::accessibleInterface(m_links.at(index)))
            return made;
        auto *link = new LinkAccessible(chatText(), index);
        m_links[index] = QAccessible::registerAccessibleInterface(link);
        return link;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *link = dynamic_cast<const LinkAccessible *>(child);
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

private:
    mutable QList<QAccessible::Id> m_links;
};

bool chatText(const QObject *object)
{
    return qobject_cast<const ChatText *>(object) != nullptr;
}

QAccessibleInterface *chatTextInterface(QObject *object)
{
    return new ChatTextInterface(static_cast<ChatText *>(object));
}

} // namespace

namespace ChatTextAccessible {

void install()
{
    AccessibleFactory::add<ChatTextInterface>(AccessibleFactory::Claimant::ownClass, chatText, chatTextInterface);
}

} // namespace ChatTextAccessible
