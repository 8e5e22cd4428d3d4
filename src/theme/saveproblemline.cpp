#include "theme/saveproblemline.h"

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
    connect(&m_store, &AppStore::saveProblemsChanged, this, &SaveProblemLine::refresh);
    refresh();
}

void SaveProblemLine::refresh()
{
    const QString problem = m_store.saveProblem(m_file);
    setText(problem);
    setVisible(!problem.isEmpty());
}
