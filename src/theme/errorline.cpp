#include "theme/errorline.h"

#include "theme/ds.h"
#include "theme/themefont.h"

namespace {
// --- style
constexpr int kMaximumLines = 3;
} // namespace

ErrorLine::ErrorLine(qreal textSize, QWidget *parent)
    : ElidedLabel(QString(), parent)
{
    setMaximumLines(kMaximumLines);
    setFont(ThemeFont::system(textSize));
    setColor(DS::red());
    hide();
}

void ErrorLine::setError(const QString &error)
{
    setText(error);
    setVisible(!error.isEmpty());
}

QString ErrorLine::error() const
{
    return isHidden() ? QString() : text();
}
