#include "theme/statuspill.h"

#include "theme/ds.h"
#include "theme/themefont.h"

StatusPill::StatusPill(const QString &text, const QColor &color, std::optional<QColor> soft, QWidget *parent)
    : CapsuleLabel(text, ThemeFont::system(12, QFont::Medium), QMarginsF(9, 3.5, 9, 3.5), color,
                   fillFor(color, soft), parent)
{
}

void StatusPill::setColor(const QColor &color, std::optional<QColor> soft)
{
    setColors(color, fillFor(color, soft));
}

QColor StatusPill::fillFor(const QColor &color, const std::optional<QColor> &soft)
{
    return soft ? *soft : DS::withOpacity(color, 0.12);
}
