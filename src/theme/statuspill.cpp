/*
 * Colours a capsule label with a given fill or one thinned from its text colour; the constructor
 * and setColor() share fillFor() for that.
 */
#include "theme/statuspill.h"

#include "theme/ds.h"
#include "theme/themefont.h"

namespace {
// --- style
constexpr qreal kTextSize = 12;
constexpr QMarginsF kPadding{9, 3.5, 9, 3.5};
constexpr qreal kFillOpacity = 0.12;
} // namespace

StatusPill::StatusPill(const QString &text, const QColor &color, std::optional<QColor> soft, QWidget *parent)
    : CapsuleLabel(text, ThemeFont::system(kTextSize, QFont::Medium), kPadding, color,
                   fillFor(color, soft), parent)
{
}

void StatusPill::setColor(const QColor &color, std::optional<QColor> soft)
{
    // Without soft the fill is derived anew; an earlier soft is not kept.
    setColors(color, fillFor(color, soft));
}

QColor StatusPill::fillFor(const QColor &color, const std::optional<QColor> &soft)
{
    return soft ? *soft : DS::withOpacity(color, kFillOpacity);
}
