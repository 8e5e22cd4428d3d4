#include "dashboard/routes/routespage.h"

#include "dashboard/pageheader.h"
#include "dashboard/pagescroll.h"
#include "dashboard/routes/routeagentcard.h"
#include "notch/routes/agentcards.h"
#include "notch/routes/openplace.h"
#include "store/appstore.h"
#include "store/routesfigures.h"
#include "theme/visiblerefresh.h"

#include <QVBoxLayout>

RoutesPage::RoutesPage(AppStore &store, DesktopActions &desktop, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_desktop(desktop)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new PageScroll(this);
    layout->addWidget(scroll);
    QWidget *content = scroll->content();

    m_header = new PageHeader(store, QStringLiteral("Routes"),
                              QStringLiteral("Jump to agent skills, commands, rules and config."),
                              QStringLiteral("Search sessions, projects…"), content);
    scroll->addWidget(m_header);

    m_cardBox = new QWidget(content);
    m_cardLayout = new QVBoxLayout(m_cardBox);
    m_cardLayout->setContentsMargins(0, 0, 0, 0);
    m_cardLayout->setSpacing(PageScroll::spacing);
    scroll->addWidget(m_cardBox);

    m_refresh = new VisibleRefresh(this, [this] { recompute(); });
    m_refresh->watch(&m_store, &AppStore::routesChanged);
    m_refresh->refreshNow();
}

QList<RouteAgentCard *> RoutesPage::cards() const
{
    QList<RouteAgentCard *> ordered;
    for (int i = 0; i < m_cardLayout->count(); ++i)
        if (auto *card = qobject_cast<RouteAgentCard *>(m_cardLayout->itemAt(i)->widget()))
            ordered.append(card);
    return ordered;
}

void RoutesPage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Places may come and go while the page is away: look again when it shows.
    m_refresh->schedule();
}

void RoutesPage::recompute()
{
    const QList<AgentRoutes> &routes = m_store.routes();
    syncAgentCards(m_cardLayout, m_cards, routes, [this](const AgentRoutes &agent) {
        auto *card = new RouteAgentCard(agent, m_store.home(), m_cardBox);
        connect(card, &RouteAgentCard::placeClicked, this,
                [this](const QString &path) { openRoutePlace(m_desktop, path); });
        return card;
    });
    const QSet<QString> existing = RoutesFigures::existingPlaces(routes);
    for (RouteAgentCard *card : std::as_const(m_cards))
        card->setExisting(existing);
    m_cardBox->setVisible(!m_cards.isEmpty());
}
