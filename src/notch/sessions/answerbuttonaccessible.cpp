/*
 * Gives permission answer buttons their own accessibility interface on top of the shared widget
 * one. install registers a test and a maker with the factory, so that a button accepted by
 * isAnswer can be given an AnswerAccessible. That interface reads the name, pressed state and
 * shortcut from the button at each query, and its press action clicks the button.
 */
#include "notch/sessions/answerbuttonaccessible.h"

#include "core/textutil.h"
#include "notch/sessions/permissioncard.h"
#include "theme/accessiblefactory.h"

#include "theme/ownaccessiblewidget.h"
#include <QKeySequence>

namespace {

class AnswerAccessible : public OwnAccessibleWidget
{
public:
    explicit AnswerAccessible(PermissionAnswerButton *button) : OwnAccessibleWidget(button, QAccessible::Button) {}

    // The cast holds because the constructor accepts nothing but a PermissionAnswerButton.
    PermissionAnswerButton *button() const { return static_cast<PermissionAnswerButton *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Accelerator)
            return shortcut();
        QString text = OwnAccessibleWidget::text(t);
        // The button's own text stands in when the base has no name to give.
        if (t == QAccessible::Name && text.isEmpty())
            text = button()->text();
        return TextUtil::withoutIsolates(text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = OwnAccessibleWidget::state();
        s.pressed = button()->isDown();
        return s;
    }

    QStringList actionNames() const override { return QStringList{pressAction()} + OwnAccessibleWidget::actionNames(); }

    void doAction(const QString &action) override
    {
        // Actions other than the press keep the base behaviour.
        if (action != pressAction()) {
            OwnAccessibleWidget::doAction(action);
            return;
        }
        // The press names this prompt's own answer, so, as on the Sessions
        // page, no arming time: there is no click meant for another card.
        if (button()->isEnabled())
            button()->click();
    }

    QStringList keyBindingsForAction(const QString &action) const override
    {
        if (action != pressAction())
            return OwnAccessibleWidget::keyBindingsForAction(action);
        // With Ctrl+Y as the active key the list is Ctrl+Y, Space, Return; without one it is
        // Space, Return.
        QStringList keys;
        if (const QString key = shortcut(); !key.isEmpty())
            keys.append(key);
        keys << QStringLiteral("Space") << QStringLiteral("Return");
        return keys;
    }

private:
    // The key that answers through this button now (none while another card owns the keys).
    QString shortcut() const
    {
        // An empty hint marks a button whose key is not active. PortableText keeps the key names
        // the same in every interface language.
        return button()->hint().isEmpty() ? QString() : button()->key().toString(QKeySequence::PortableText);
    }
};

bool isAnswer(const QObject *object)
{
    return qobject_cast<const PermissionAnswerButton *>(object) != nullptr;
}

QAccessibleInterface *answerInterface(QObject *object)
{
    // Relies on isAnswer having accepted the object, as static_cast checks nothing itself.
    return new AnswerAccessible(static_cast<PermissionAnswerButton *>(object));
}

} // namespace

namespace AnswerButtonAccessible {

void install()
{
    AccessibleFactory::add<AnswerAccessible>(AccessibleFactory::Claimant::ownClass, isAnswer, answerInterface);
}

} // namespace AnswerButtonAccessible
