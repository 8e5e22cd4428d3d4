/*
 * Builds a page that holds just a header inside a PageScroll. The header is handed the scroll area
 * as well, and the overview, usage and sessions pages also get an export button at its trailing
 * end.
 */
#include "dashboard/placeholderpage.h"

#include "dashboard/exportbutton.h"
#include "dashboard/pageheader.h"
#include "dashboard/pagescroll.h"

#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(DashPage page, AppStore &store, DesktopActions &desktop, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
{
    auto *layout = new QVBoxLayout(this);
    // No margins here: PageScroll's column already adds its own 30 px.
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new PageScroll(this);
    const QString prompt =
        page == DashPage::usage ? QStringLiteral("Search sessions") : QStringLiteral("Search sessions, projects…");
    m_header = new PageHeader(store, DashPages::rawValue(page), QString(), prompt, scroll);
    if (page == DashPage::overview || page == DashPage::usage || page == DashPage::sessions)
        m_header->setTrailing(new ExportButton(store, desktop));
    scroll->addWidget(m_header);
    layout->addWidget(scroll);
}
