#include "theme/windowaccessible.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

bool isQtClass(const char *name)
{
    return name[0] == 'Q' && name[1] >= 'A' && name[1] <= 'Z';
}

// The first class of Qt's own that object's class derives from.
QByteArrayView qtBase(const QObject *object)
{
    const QMetaObject *meta = object->metaObject();
    while (meta->superClass() && !isQtClass(meta->className()))
        meta = meta->superClass();
    return meta->className();
}

QAccessibleInterface *windowFactory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (!widget->isWindow())
        return nullptr;
    const Qt::WindowType type = widget->windowType();
    if (type != Qt::Window && type != Qt::Tool)
        return nullptr;
    // Menus, dialogs and other windows of Qt's own classes keep their roles.
    if (qtBase(widget) != "QWidget")
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

} // namespace

void WindowAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(windowFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
