#include "theme/paintedpartsaccessible.h"

#include "core/textutil.h"

#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

class PartAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    PartAccessible(QWidget *widget, PaintedParts *parts, int index) : m_widget(widget), m_parts(parts), m_index(index) {}

    bool isValid() const override { return m_widget && m_index < m_parts->partCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_widget ? m_widget->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_widget); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        return TextUtil::withoutIsolates(m_parts->part(m_index).name);
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect frame = m_parts->part(m_index).frame.toAlignedRect();
        return QRect(m_widget->mapToGlobal(frame.topLeft()), frame.size());
    }
    QAccessible::Role role() const override { return isValid() ? m_parts->part(m_index).role : QAccessible::NoRole; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const PaintedParts::Part part = m_parts->part(m_index);
        s.checkable = part.checkable;
        s.checked = part.checked;
        s.focusable = m_widget->focusPolicy() != Qt::NoFocus;
        s.focused = m_widget->hasFocus() && m_parts->focusedPart() == m_index;
        s.invisible = !m_widget->isVisible() || part.frame.isEmpty();
        s.disabled = !m_widget->isEnabled();
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    QStringList actionNames() const override
    {
        if (!isValid())
            return {};
        if (m_parts->part(m_index).checkable)
            return {pressAction(), toggleAction()};
        return {pressAction()};
    }
    void doAction(const QString &action) override
    {
        if (isValid() && m_widget->isEnabled() && actionNames().contains(action))
            m_parts->pressPart(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QWidget> m_widget;
    PaintedParts *m_parts;
    int m_index;
};

QAccessibleInterface *paintedPartsFactory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (auto *parts = dynamic_cast<PaintedParts *>(widget))
        return new PaintedPartsAccessible(widget, parts);
    return nullptr;
}

} // namespace

void PaintedParts::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(paintedPartsFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void PaintedParts::announceChecked(QWidget *widget, int part)
{
    if (!QAccessible::isActive())
        return;
    QAccessible::State checked;
    checked.checked = true;
    QAccessibleStateChangeEvent event(widget, checked);
    event.setChild(part);
    QAccessible::updateAccessibility(&event);
}

void PaintedParts::announceFocus(QWidget *widget, int part, bool queued)
{
    if (!QAccessible::isActive())
        return;
    const auto send = [widget = QPointer<QWidget>(widget), part] {
        if (!widget || !widget->hasFocus())
            return;
        QAccessibleEvent focus(widget, QAccessible::Focus);
        focus.setChild(part);
        QAccessible::updateAccessibility(&focus);
    };
    if (queued)
        QMetaObject::invokeMethod(widget, send, Qt::QueuedConnection);
    else
        send();
}

PaintedPartsAccessible::PaintedPartsAccessible(QWidget *widget, PaintedParts *parts)
    : QAccessibleWidget(widget, parts->groupRole()), m_parts(parts)
{
}

PaintedPartsAccessible::~PaintedPartsAccessible()
{
    for (QAccessible::Id id : std::as_const(m_children)) {
        if (id)
            QAccessible::deleteAccessibleInterface(id);
    }
}

int PaintedPartsAccessible::childCount() const { return m_parts->partCount(); }

QAccessibleInterface *PaintedPartsAccessible::child(int index) const
{
    if (index < 0 || index >= m_parts->partCount())
        return nullptr;
    if (m_children.size() <= index)
        m_children.resize(index + 1, 0);
    QAccessible::Id &id = m_children[index];
    if (!id)
        id = QAccessible::registerAccessibleInterface(new PartAccessible(widget(), m_parts, index));
    return QAccessible::accessibleInterface(id);
}

int PaintedPartsAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface *>(child));
    return int(m_children.indexOf(id));
}

QAccessibleInterface *PaintedPartsAccessible::childAt(int x, int y) const
{
    const QPointF at = widget()->mapFromGlobal(QPoint(x, y));
    for (int i = 0; i < m_parts->partCount(); ++i) {
        if (m_parts->part(i).frame.contains(at))
            return child(i);
    }
    return nullptr;
}

QAccessibleInterface *PaintedPartsAccessible::focusChild() const
{
    if (!widget()->hasFocus())
        return nullptr;
    const std::optional<int> part = m_parts->focusedPart();
    return part ? child(*part) : nullptr;
}
