#pragma once

#include <QAccessibleWidget>
#include <QWidget>

// The base of the interfaces this app makes for its widgets. Qt reads a
// widget's tooltip as its description when it was given none; our tooltips
// are often rich text (outside text escaped into markup) or the name again,
// so here the description is only what the widget was given (see
// PlainDescriptions, which gives it the plain text of its tooltip), and
// none when that only says the name again.
class OwnAccessibleWidget : public QAccessibleWidget
{
public:
    using QAccessibleWidget::QAccessibleWidget;

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Description)
            return QAccessibleWidget::text(t);
        // A description given before the widget came to be ours may say the name again.
        const QString description = widget()->accessibleDescription();
        return description.trimmed().compare(text(QAccessible::Name).trimmed(), Qt::CaseInsensitive) == 0 ? QString()
                                                                                                        : description;
    }
};
