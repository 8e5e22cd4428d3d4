/*
 * Builds a page's shared skeleton around one of two containers, a scroll area or the page's own
 * column with margins. With a header, exactly one of m_scroll and m_fill is set; without one, both
 * stay null, and the later methods branch on that. Refreshing and counting search results go
 * through virtual methods, so subclasses supply the content.
 */
#include "dashboard/pageframe.h"

#include "dashboard/pageheader.h"
#include "dashboard/pagescroll.h"
#include "dashboard/searchresultstatus.h"
#include "store/appstore.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// --- style
constexpr int kFillSpacing = 22;
} // namespace

PageFrame::PageFrame(DashPage page, AppStore &store, QWidget *parent, Body body)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_header = new PageHeader(store, DashPages::rawValue(page), DashPages::subtitle(page),
                              DashPages::searchPrompt(page));
    if (body == Body::scroll) {
        m_scroll = new PageScroll(this);
        column->addWidget(m_scroll);
        m_scroll->addWidget(m_header);
    } else {
        m_fill = column;
        const int margin = PageScroll::margin;
        m_fill->setContentsMargins(margin, margin, margin, margin);
        m_fill->setSpacing(kFillSpacing);
        m_fill->addWidget(m_header);
    }
    // Created before the search status, whose callback reaches m_refresh through flush().
    m_refresh = new VisibleRefresh(this, [this] { refresh(); });
    m_searchStatus = new SearchResultStatus(store, [this, &store] {
        flush(); // the results of the newest search text
        const auto found = searchResults();
        return found ? SearchResults::text(*found, !store.search().isEmpty()) : QString();
    }, this);
}

PageFrame::PageFrame(QWidget *parent)
    : QWidget(parent)
    , m_refresh(new VisibleRefresh(this, [this] { refresh(); }))
{
}

void PageFrame::addSection(QWidget *section, Qt::Alignment alignment)
{
    Q_ASSERT(m_scroll || m_fill);
    // In the filling body each section gets stretch 1 while the header has 0, so the sections take
    // the spare height.
    if (m_scroll)
        m_scroll->addWidget(section, alignment);
    else
        m_fill->addWidget(section, 1, alignment);
}

QWidget *PageFrame::firstFocus() const
{
    return m_header ? m_header->title() : const_cast<PageFrame *>(this);
}

void PageFrame::keepScrollBarRoom()
{
    if (m_scroll)
        m_scroll->keepScrollBarRoom();
}

QWidget *PageFrame::content() const
{
    // In a filling body the sections sit directly on the page, whose own layout holds them.
    return m_scroll ? m_scroll->content() : const_cast<PageFrame *>(this);
}
