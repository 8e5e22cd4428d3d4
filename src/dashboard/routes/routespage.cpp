#include "dashboard/routes/routespage.h"

#include "commands/openplace.h"
#include "dashboard/pagescroll.h"
#include "dashboard/routes/routeagentcard.h"
#include "store/appstore.h"
#include "store/placecheck.h"
#include "theme/keyedrows.h"

#include <QVBoxLayout>

RoutesPage::RoutesPage(AppStore &store, DesktopActions &desktop, QWidget *parent)
    : PageFrame(DashPage::routes, store, parent)
    , m_store(store)
    , m_desktop(desktop)
{
    m_cardBox = new QWidget(content());
    m_cardLayout = new QVBoxLayout(m_cardBox);
    m_cardLayout->setContentsMargins(0, 0, 0, 0);
    m_cardLayout->setSpacing(PageScroll::spacing);
    addSection(m_cardBox);

    m_places = &m_store.placeCheck();
    connect(m_places, &PlaceCheck::checked, this, [this] {
        for (RouteAgentCard *card : std::as_const(m_cards))
            card->showPlaceAnswers(*m_places);
    });
    watch(&m_store, &AppStore::routesChanged);
    refresher()->refreshNow();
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
    PageFrame::hideEvent(event);
    // Places may come and go while the page is away: look again when it shows.
    refresher()->schedule();
}

void RoutesPage::refresh()
{
    const QList<AgentRoutes> &routes = m_store.routes();
    KeyedRows::sync(m_cardLayout, m_cards, routes, [](const AgentRoutes &agent) { return agent.agent; },
                    [this](const AgentRoutes &agent) {
                        auto *card = new RouteAgentCard(agent, m_store.home(), m_cardBox);
                        connect(card, &RouteAgentCard::placeClicked, this,
                                [this](const QString &path) { openRoutePlace(m_desktop, path); });
                        return card;
                    },
                    [](const RouteAgentCard &card, const AgentRoutes &agent) { return card.routes() == agent; });
    // What was found last stands until the new answer comes.
    for (RouteAgentCard *card : std::as_const(m_cards))
        card->showPlaceAnswers(*m_places);
    m_places->check(routes);
    m_cardBox->setVisible(!m_cards.isEmpty());
}
