/*
 * Keeps one card per agent in step with the store's routes and has their places looked up again on
 * each refresh. The constructor watches routesChanged and refreshes once, and hiding the page
 * schedules another refresh. All cards share m_places, which serves each new card and reports
 * failures to the line above them.
 */
#include "dashboard/routes/routespage.h"

#include "dashboard/pagescroll.h"
#include "dashboard/routes/routeagentcard.h"
#include "store/appstore.h"
#include "theme/errorline.h"
#include "theme/keyedrows.h"

#include <QVBoxLayout>

namespace {
// --- style
constexpr qreal kFailureSize = 12.5;
} // namespace

// m_places is given m_cards, so it has to stay declared after it. Its callback reads m_failure
// when called, not when made, so the body can create the line later.
RoutesPage::RoutesPage(AppStore &store, DesktopActions &desktop, QWidget *parent)
    : PageFrame(DashPage::routes, store, parent)
    , m_store(store)
    , m_places(this, store.placeCheck(), desktop, store.home(), m_cards,
               [this](const QString &why) { m_failure->setError(why); })
{
    // Why a place did not show, above the cards.
    m_failure = new ErrorLine(kFailureSize, content());
    m_failure->setObjectName(QStringLiteral("placeFailure"));
    addSection(m_failure);

    m_cardBox = new QWidget(content());
    m_cardLayout = new QVBoxLayout(m_cardBox);
    m_cardLayout->setContentsMargins(0, 0, 0, 0);
    m_cardLayout->setSpacing(PageScroll::spacing);
    addSection(m_cardBox);

    watch(&m_store, &AppStore::routesChanged);
    // Comes last because refresh() uses m_cardBox and m_cardLayout.
    refresher()->refreshNow();
}

QList<RouteAgentCard *> RoutesPage::cards() const
{
    // Read from the layout, as m_cards is a QMap and so sorted by agent, not in the store's order.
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
    // The key is the agent alone, but the comparison covers the whole of its routes, since a built
    // card has no way to take new ones.
    KeyedRows::sync(m_cardLayout, m_cards, routes, [](const AgentRoutes &agent) { return agent.agent; },
                    [this](const AgentRoutes &agent) {
                        auto *card = new RouteAgentCard(agent, m_store.home(), m_cardBox);
                        return m_places.serve(card);
                    },
                    [](const RouteAgentCard &card, const AgentRoutes &agent) { return card.routes() == agent; });
    // Asked even when no card changed, as after the refresh scheduled by hideEvent().
    m_places.check(routes);
    m_cardBox->setVisible(!m_cards.isEmpty());
}
