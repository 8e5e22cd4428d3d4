#include "dashboard/board/boardpage.h"

#include "dashboard/board/boardcolumn.h"
#include "dashboard/pageheader.h"
#include "store/appstore.h"
#include "store/sessionsfigures.h"
#include "theme/ds.h"
#include "theme/visiblerefresh.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
constexpr int kMargin = 30;
constexpr int kSpacing = 22;
constexpr int kColumnSpacing = 16;
}

BoardPage::BoardPage(AppStore &store, DesktopActions &desktop, QWidget *parent) : QWidget(parent), m_store(store)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kSpacing);
    layout->addWidget(new PageHeader(store, QStringLiteral("Board"), QStringLiteral("Sessions grouped by status."),
                                     QStringLiteral("Search sessions, projects…")));
    auto *columns = new QHBoxLayout;
    columns->setSpacing(kColumnSpacing);
    m_working = new BoardColumn(store, desktop, QStringLiteral("Working"), DS::green());
    m_needsYou = new BoardColumn(store, desktop, QStringLiteral("Needs you"), DS::orange());
    m_done = new BoardColumn(store, desktop, QStringLiteral("Done"), DS::blue());
    for (BoardColumn *column : {m_working, m_needsYou, m_done})
        columns->addWidget(column, 1);
    layout->addLayout(columns, 1);

    m_refresh = new VisibleRefresh(this, [this] { recompute(); });
    m_refresh->watch(&store, &AppStore::sessionsChanged);
    m_refresh->watch(&store, &AppStore::searchChanged);
}

void BoardPage::flush()
{
    m_refresh->flush();
}

void BoardPage::recompute()
{
    const QList<AgentSession> &sessions = m_store.sessions();
    const Date now = m_store.now();
    const SessionsFigures::BoardColumns columns = SessionsFigures::boardColumns(sessions, now, m_store.search());
    m_working->setSessions(sessions, columns.working, now);
    m_needsYou->setSessions(sessions, columns.needsYou, now);
    m_done->setSessions(sessions, columns.done, now);
}
