/*
 * Overrides what a widget reports to screen readers, with the role and the checked state kept as
 * dynamic properties on the widget itself. set() registers the claimant, stores the role and has
 * the factory replace an unsuitable interface; RoleAccessible then reads both properties afresh on
 * each query. So a later set() or setChecked() takes effect without a new interface.
 */
#include "theme/accessiblerole.h"

#include "core/textutil.h"
#include "theme/accessiblefactory.h"

#include <QAbstractButton>
#include "theme/ownaccessiblewidget.h"
#include <QVariant>
#include <QWidget>

namespace {

const char *const kRoleProperty = "accessibleRole";
// Unset means not checkable at all, which differs from false: only setChecked() makes the element
// checkable.
const char *const kCheckedProperty = "accessibleChecked";

bool isChoice(QAccessible::Role role)
{
    return role == QAccessible::PageTab || role == QAccessible::RadioButton;
}

class RoleAccessible : public OwnAccessibleWidget
{
public:
    RoleAccessible(QWidget *widget, QAccessible::Role role) : OwnAccessibleWidget(widget, role) {}

    // The role given last: a widget may be given a role by its class and another by its user.
    QAccessible::Role role() const override
    {
        return QAccessible::Role(widget()->property(kRoleProperty).toInt());
    }

    QString text(QAccessible::Text t) const override
    {
        QString text = OwnAccessibleWidget::text(t);
        // A button without an accessible name is read by its caption; other widgets keep the empty
        // name.
        if (t == QAccessible::Name && text.isEmpty())
            if (const auto *button = qobject_cast<const QAbstractButton *>(widget()))
                text = button->text();
        return TextUtil::withoutIsolates(text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = OwnAccessibleWidget::state();
        const QVariant checked = widget()->property(kCheckedProperty);
        if (checked.isValid()) {
            s.checkable = true;
            s.checked = checked.toBool();
            // A tab or radio button is one choice among several, so being checked is also reported
            // as being selected.
            if (isChoice(role())) {
                s.selectable = true;
                s.selected = s.checked;
            }
        }
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (qobject_cast<const QAbstractButton *>(widget()))
            names << pressAction();
        return names + OwnAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        auto *button = qobject_cast<QAbstractButton *>(widget());
        if (button && action == pressAction()) {
            // Press on a disabled button ends here and does nothing; it is not handed on to the
            // base class.
            if (button->isEnabled())
                button->click();
        } else {
            OwnAccessibleWidget::doAction(action);
        }
    }
    QStringList keyBindingsForAction(const QString &action) const override
    {
        if (action == pressAction())
            return {QStringLiteral("Return"), QStringLiteral("Space")};
        return OwnAccessibleWidget::keyBindingsForAction(action);
    }
};

bool hasRole(const QObject *object)
{
    return object->property(kRoleProperty).isValid();
}

QAccessibleInterface *withRole(QObject *object)
{
    return new RoleAccessible(static_cast<QWidget *>(object), QAccessible::Role(object->property(kRoleProperty).toInt()));
}

} // namespace

namespace AccessibleRole {

void set(QWidget *widget, QAccessible::Role role)
{
    // The order matters: hasRole() looks for the property, so remake() can find this claimant only
    // once it is registered and the property is set.
    AccessibleFactory::add<RoleAccessible>(AccessibleFactory::Claimant::role, hasRole, withRole);
    widget->setProperty(kRoleProperty, int(role));
    AccessibleFactory::remake(widget);
}

void setChecked(QWidget *widget, bool checked)
{
    const QVariant before = widget->property(kCheckedProperty);
    if (before.isValid() && before.toBool() == checked)
        return;
    widget->setProperty(kCheckedProperty, checked);
    // The first call only sets the starting state, so building a window announces nothing. Later
    // changes are announced, after the property is stored, so a reader that asks back gets the new
    // value.
    if (!before.isValid() || !QAccessible::isActive())
        return;
    // These flags name the states that changed, not their new values, so they are true when the
    // widget is unchecked as well.
    QAccessible::State changed;
    changed.checked = true;
    changed.selected = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

} // namespace AccessibleRole
