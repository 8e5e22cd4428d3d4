/*
 * Turns a widget into a control that the keyboard and assistive technology can press. Attaching
 * makes a Pressable a direct child of the widget, where it filters the widget's key events and
 * registers a factory for its accessible interface. That interface finds the Pressable through
 * of() and sends its actions to the same press() and showMenu() as the keys do. Mouse events pass
 * through the filter untouched.
 */
#include "theme/pressable.h"

#include "core/textutil.h"
#include "theme/accessiblefactory.h"
#include "theme/keyboardaccess.h"
#include "theme/paintedpartsaccessible.h"

#include "theme/ownaccessiblewidget.h"

#include <utility>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace {
class PressableAccessible : public OwnAccessibleWidget
{
public:
    // The role is read here, so pressable must not be null at construction.
    PressableAccessible(QWidget *widget, Pressable *pressable)
        : OwnAccessibleWidget(widget, pressable->role()), m_pressable(pressable)
    {
        // A control that paints parts of its own (a card's details and
        // buttons) has them as its children.
        if (auto *parts = dynamic_cast<PaintedParts *>(widget))
            m_parts.emplace(widget, parts);
    }

    int childCount() const override { return m_parts ? m_parts->count() : OwnAccessibleWidget::childCount(); }
    QAccessibleInterface *child(int index) const override
    {
        return m_parts ? m_parts->child(index) : OwnAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return m_parts ? m_parts->indexOf(child) : OwnAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        return m_parts ? m_parts->childAt(x, y) : OwnAccessibleWidget::childAt(x, y);
    }

    QString text(QAccessible::Text t) const override
    {
        return TextUtil::withoutIsolates(OwnAccessibleWidget::text(t));
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = OwnAccessibleWidget::state();
        // No value means the widget is not a choice and says nothing about selection; false means
        // it can be selected but is not.
        if (m_pressable && m_pressable->selected()) {
            s.selectable = true;
            s.selected = *m_pressable->selected();
        }
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names{pressAction()};
        if (m_pressable && m_pressable->hasMenu())
            names << showMenuAction();
        return names + OwnAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        // With the Pressable gone no action runs, not even one of the base class.
        if (!m_pressable)
            return;
        if (action == pressAction())
            m_pressable->press();
        else if (action == showMenuAction() && m_pressable->hasMenu())
            m_pressable->showMenu();
        else
            OwnAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString &action) const override
    {
        // These names must stay in step with the keys that eventFilter() accepts.
        if (action == pressAction())
            return {QStringLiteral("Return"), QStringLiteral("Space")};
        if (action == showMenuAction())
            return {QStringLiteral("Menu"), QStringLiteral("Shift+F10")};
        return OwnAccessibleWidget::keyBindingsForAction(action);
    }

private:
    // Clears itself when the Pressable is deleted before this interface, which is why the methods
    // test it first.
    QPointer<Pressable> m_pressable;
    std::optional<PaintedPartChildren> m_parts;
};

bool pressable(const QObject *object)
{
    return Pressable::of(object) != nullptr;
}

QAccessibleInterface *pressableControl(QObject *object)
{
    return new PressableAccessible(static_cast<QWidget *>(object), Pressable::of(object));
}
} // namespace

Pressable::Pressable(QWidget *widget, QAccessible::Role role, std::function<void()> press, Options options)
    : QObject(widget), m_widget(widget), m_role(role), m_press(std::move(press)), m_options(options)
{
    // The base constructor has already made this a child of the widget, so of() finds it from here
    // on.
    AccessibleFactory::add<PressableAccessible>(AccessibleFactory::Claimant::pressable, pressable, pressableControl);
    AccessibleFactory::remake(m_widget);
    // A focus policy the widget chose itself is kept; only a widget that took no focus is made
    // reachable by Tab.
    if (m_widget->focusPolicy() == Qt::NoFocus)
        m_widget->setFocusPolicy(Qt::TabFocus);
    m_widget->setProperty("focusRingRadius", m_options.ringRadius);
    KeyboardAccess::install();
    m_widget->installEventFilter(this);
}

Pressable *Pressable::attach(QWidget *widget, QAccessible::Role role, std::function<void()> press, Options options)
{
    return new Pressable(widget, role, std::move(press), options);
}

Pressable *Pressable::of(const QObject *object)
{
    // Looks at direct children only: a deeper search would give a card the Pressable of a button
    // inside it.
    return object ? object->findChild<Pressable *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void Pressable::setSelected(bool selected)
{
    const std::optional<bool> before = std::exchange(m_selected, selected);
    // The first value is stored without an event, as nothing has changed yet. So true, false,
    // false in turn sends one event, at the second call.
    if (!before || *before == selected || !QAccessible::isActive())
        return;
    // Marks which state changed, not its new value; a reader gets that from state().
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(m_widget, changed);
    QAccessible::updateAccessibility(&event);
}

void Pressable::press()
{
    // Calling an empty std::function would throw, so a control without a press callback does
    // nothing.
    if (m_press)
        m_press();
}

void Pressable::showMenu()
{
    const QPoint centre = m_widget->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, centre, m_widget->mapToGlobal(centre));
    QCoreApplication::sendEvent(m_widget, &event);
}

bool Pressable::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_widget)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter on the keypad carries KeypadModifier, which would otherwise fail the test for no
        // modifiers.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::NoModifier
            && (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // A held key presses once; its repeats are still consumed, so they do not reach the
            // widget.
            if (!key->isAutoRepeat())
                press();
            return true;
        }
        if (m_options.menu
            && ((key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier)
                || (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier))) {
            showMenu();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return false;
}
