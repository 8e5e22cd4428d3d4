#include "theme/announcement.h"

#include "core/textutil.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QVariant>
#include <QWidget>

#include <optional>

namespace {

const char *const kKindProperty = "announcementKind";

class AnnouncedLineAccessible : public QAccessibleWidget
{
public:
    AnnouncedLineAccessible(QWidget *widget, Announcement::Kind kind)
        : QAccessibleWidget(widget, Announcement::role(kind))
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return TextUtil::withoutIsolates(QAccessibleWidget::text(t));
        QString name = widget()->accessibleName();
        if (name.isEmpty())
            if (const auto *label = qobject_cast<const QLabel *>(widget()))
                name = label->text();
        return TextUtil::withoutIsolates(name);
    }
};

std::optional<Announcement::Kind> kindOf(const QObject *object)
{
    const QVariant kind = object->property(kKindProperty);
    if (!kind.isValid())
        return std::nullopt;
    return Announcement::Kind(kind.toInt());
}

QAccessibleInterface *announcedLineFactory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (const auto kind = kindOf(object))
        return new AnnouncedLineAccessible(static_cast<QWidget *>(object), *kind);
    return nullptr;
}

} // namespace

namespace Announcement {

QAccessible::Role role(Kind kind)
{
    return kind == Kind::alert ? QAccessible::Notification : QAccessible::StatusBar;
}

void mark(QWidget *widget, Kind kind)
{
    static const bool installed = [] {
        QAccessible::installFactory(announcedLineFactory);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(kKindProperty, int(kind));
    // An interface made before (a name set earlier announced the widget) gives way to this one.
    QAccessibleInterface *made = QAccessible::queryAccessibleInterface(widget);
    if (made && !dynamic_cast<AnnouncedLineAccessible *>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void announce(QWidget *widget)
{
    if (!widget || !widget->isVisible() || !QAccessible::isActive())
        return;
    for (QAccessible::Event type : {QAccessible::NameChanged, QAccessible::Alert, QAccessible::ObjectShow}) {
        QAccessibleEvent event(widget, type);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace Announcement
