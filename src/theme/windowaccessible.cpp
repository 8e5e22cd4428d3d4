/*
 * Gives plain top-level widgets the accessible role of a window. install() registers a test and a
 * maker with AccessibleFactory: ownWindow() picks the widgets, windowInterface() builds their
 * interface.
 */
#include "theme/windowaccessible.h"

#include "theme/accessiblefactory.h"

#include "theme/ownaccessiblewidget.h"
#include <QWidget>

namespace {

bool isQtClass(const char *name)
{
    // An empty name fails at its terminator, before name[1] is read.
    return name[0] == 'Q' && name[1] >= 'A' && name[1] <= 'Z';
}

// The first class of Qt's own that object's class derives from.
QByteArrayView qtBase(const QObject *object)
{
    // A class declared without Q_OBJECT reports its base's name here. The walk ends at the root
    // class at the latest.
    const QMetaObject *meta = object->metaObject();
    while (meta->superClass() && !isQtClass(meta->className()))
        meta = meta->superClass();
    return meta->className();
}

class OwnWindowAccessible : public OwnAccessibleWidget
{
public:
    explicit OwnWindowAccessible(QWidget *widget) : OwnAccessibleWidget(widget, QAccessible::Window) {}
};

bool ownWindow(const QObject *object)
{
    // The cast is unchecked: object must be a QWidget.
    const auto *widget = static_cast<const QWidget *>(object);
    if (!widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    if (type != Qt::Window && type != Qt::Tool)
        return false;
    // Menus, dialogs and other windows of Qt's own classes keep their roles.
    return qtBase(widget) == "QWidget";
}

QAccessibleInterface *windowInterface(QObject *object)
{
    return new OwnWindowAccessible(static_cast<QWidget *>(object));
}

} // namespace

void WindowAccessible::install()
{
    AccessibleFactory::add<OwnWindowAccessible>(AccessibleFactory::Claimant::window, ownWindow, windowInterface);
}
