/*
 * Shows the store's save problem for one file as red, wrapped text and stays hidden while there is
 * none. The constructor and the store's saveProblemsChanged signal both lead to refresh(), which
 * reads the problem afresh each time.
 */
#include "theme/saveproblemline.h"

#include "core/textutil.h"
#include "theme/announcement.h"
#include "theme/ds.h"
#include "theme/themefont.h"

namespace {
// --- style
constexpr qreal kTextSize = 12.5;
constexpr qreal kDarkTextSize = 11.5;
} // namespace

SaveProblemLine::SaveProblemLine(AppStore &store, AppStore::SavedFile file, bool dark, QWidget *parent)
    : QLabel(parent), m_store(store), m_file(file)
{
    setObjectName(QStringLiteral("saveProblem"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(ThemeFont::system(dark ? kDarkTextSize : kTextSize, QFont::Medium));
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, DS::red());
    setPalette(colors);
    Announcement::mark(this, Announcement::Kind::alert);
    connect(&m_store, &AppStore::saveProblemsChanged, this, &SaveProblemLine::refresh);
    refresh();
}

void SaveProblemLine::refresh()
{
    const QString problem = m_store.saveProblem(m_file);
    // A line that shows already is told again; one that appears tells itself.
    const bool shownBefore = isVisible() && problem != text();
    // Visibility and the old text had to be read before this point: after setText() the comparison
    // would find both texts equal and a changed problem would go unannounced.
    setText(problem);
    setAccessibleName(TextUtil::withoutIsolates(problem));
    setVisible(!problem.isEmpty());
    if (shownBefore)
        Announcement::announce(this);
}
