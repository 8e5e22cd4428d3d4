/*
 * Keeps the kind of a line in a dynamic property of its widget and builds the line's accessible
 * element from that property. mark() registers the test and the maker with the factory, sets the
 * property and has the element remade; announce() then only sends events.
 */
#include "theme/announcement.h"

#include "core/textutil.h"
#include "theme/accessiblefactory.h"

#include "theme/ownaccessiblewidget.h"
#include <QLabel>
#include <QVariant>
#include <QWidget>

#include <optional>

namespace {

const char *const kKindProperty = "announcementKind";

class AnnouncedLineAccessible : public OwnAccessibleWidget
{
public:
    AnnouncedLineAccessible(QWidget *widget, Announcement::Kind kind)
        : OwnAccessibleWidget(widget, Announcement::role(kind))
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return TextUtil::withoutIsolates(OwnAccessibleWidget::text(t));
        QString name = widget()->accessibleName();
        // A name set on the widget wins over the label's text; with neither, the name is empty.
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

bool marked(const QObject *object)
{
    return kindOf(object).has_value();
}

QAccessibleInterface *announcedLine(QObject *object)
{
    // Needs an object that marked() accepts, since an empty kind must not be dereferenced.
    return new AnnouncedLineAccessible(static_cast<QWidget *>(object), *kindOf(object));
}

} // namespace

namespace Announcement {

QAccessible::Role role(Kind kind)
{
    return kind == Kind::alert ? QAccessible::Notification : QAccessible::StatusBar;
}

void mark(QWidget *widget, Kind kind)
{
    AccessibleFactory::add<AnnouncedLineAccessible>(AccessibleFactory::Claimant::announcement, marked, announcedLine);
    // announcedLine() reads the kind from this property, so it is set before the element is
    // remade.
    widget->setProperty(kKindProperty, int(kind));
    AccessibleFactory::remake(widget);
}

void announce(QWidget *widget)
{
    // A hidden widget sends nothing here.
    if (!widget || !widget->isVisible() || !QAccessible::isActive())
        return;
    for (QAccessible::Event type : {QAccessible::NameChanged, QAccessible::Alert, QAccessible::ObjectShow}) {
        QAccessibleEvent event(widget, type);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace Announcement
