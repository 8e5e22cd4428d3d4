#include "theme/errorline.h"

#include "theme/announcement.h"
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
    Announcement::mark(this, Announcement::Kind::alert);
}

void ErrorLine::setError(const QString &error)
{
    // A line that shows already is told again; one that appears tells itself.
    const bool shownBefore = isVisible() && text() != error;
    setText(error);
    setVisible(!error.isEmpty());
    if (shownBefore)
        Announcement::announce(this);
}

QString ErrorLine::error() const
{
    return isHidden() ? QString() : text();
}
