/*
 * Gives a line edit the first placeholder form that fits the room, so forms go from most to least
 * preferred.
 */
#include "theme/fittingplaceholder.h"

#include <QFontMetricsF>
#include <QLineEdit>

namespace FittingPlaceholder {

void show(QLineEdit &edit, const QStringList &forms, qreal room)
{
    if (forms.isEmpty())
        return;
    const QFontMetricsF metrics(edit.font());
    // Stands when no form fits, even if it is too wide.
    QString fitting = forms.last();
    for (const QString &form : forms) {
        if (metrics.horizontalAdvance(form) <= room) {
            fitting = form;
            break;
        }
    }
    if (edit.placeholderText() != fitting)
        edit.setPlaceholderText(fitting);
}

} // namespace FittingPlaceholder
