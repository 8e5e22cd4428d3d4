/*
 * Keeps a scrolling column of agent cards in step with the store's routes, with at most one card
 * open. A store change or a hide schedules a refresh, and recompute then syncs the cards by agent,
 * asks for the place look-up and applies the open state again. m_open alone records which card is
 * open: a header click reaches toggle, which changes it, and applyOpen pushes it to the cards.
 */
#include "notch/routes/routestab.h"

#include "notch/notchscroll.h"
#include "notch/routes/routecard.h"
#include "store/appstore.h"
#include "theme/emptyhint.h"
#include "theme/errorline.h"
#include "theme/keyedrows.h"
#include "theme/visiblerefresh.h"

#include <QVBoxLayout>

namespace {
// --- style
constexpr int kCardSpacing = 8;
constexpr qreal kFailureSize = 11.5;
}

// m_places is given m_cards, so m_cards must stay declared before it in the class. The failure
// callback reads m_failure when it runs, which is why it can be passed here although the line is
// created in the body.
RoutesTab::RoutesTab(AppStore &store, DesktopActions &desktop, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_scroll(new NotchScroll(this))
    , m_empty(new EmptyHint(QStringLiteral("folder"), tr("No agent folders found"),
                            tr("Install Claude Code or Codex to see their files here."), true))
    , m_cardBox(new QWidget)
    , m_places(this, store.placeCheck(), desktop, store.home(), m_cards,
               [this](const QString &why) { m_failure->setError(why); })
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);

    // Why a place did not show, above the cards.
    m_failure = new ErrorLine(kFailureSize);
    m_failure->setObjectName(QStringLiteral("placeFailure"));
    m_scroll->addWidget(m_failure);
    // Hidden until recompute has read the routes, so the hint does not claim that nothing was
    // found before anyone looked.
    m_empty->setVisible(false);
    m_scroll->addWidget(m_empty);
    auto *cards = new QVBoxLayout(m_cardBox);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(kCardSpacing);
    m_scroll->addWidget(m_cardBox);

    m_refresh = new VisibleRefresh(this, [this] { recompute(); });
    m_refresh->watch(&m_store, &AppStore::routesChanged);
}

void RoutesTab::toggle(AgentKind agent)
{
    // With Claude's card open, a click on it empties m_open, while a click on another agent
    // replaces the value, and applyOpen then closes Claude's card.
    if (m_open == agent)
        m_open.reset();
    else
        m_open = agent;
    applyOpen(true);
}

void RoutesTab::openPlace(const QString &path)
{
    m_places.open(path);
}

QList<RouteCard *> RoutesTab::cards() const
{
    // The order is read from the layout because m_cards is a QMap, sorted by agent and not by the
    // store's order.
    QList<RouteCard *> ordered;
    auto *layout = static_cast<QVBoxLayout *>(m_cardBox->layout());
    for (int i = 0; i < layout->count(); ++i)
        if (auto *card = qobject_cast<RouteCard *>(layout->itemAt(i)->widget()))
            ordered.append(card);
    return ordered;
}

void RoutesTab::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Places may come and go while the tab is away: look again when it shows.
    m_refresh->schedule();
}

void RoutesTab::recompute()
{
    const QList<AgentRoutes> &routes = m_store.routes();
    auto *layout = static_cast<QVBoxLayout *>(m_cardBox->layout());

    // The last function tells whether a card still shows the same routes. A RouteCard builds its
    // tiles in its constructor and has no setter for new routes, so changed ones need a new card.
    KeyedRows::sync(layout, m_cards, routes, [](const AgentRoutes &agent) { return agent.agent; },
                    [this](const AgentRoutes &agent) {
                        auto *card = new RouteCard(agent, m_store.home(), m_cardBox);
                        connect(card, &RouteCard::headerClicked, this, &RoutesTab::toggle);
                        return m_places.serve(card);
                    },
                    [](const RouteCard &card, const AgentRoutes &agent) { return card.routes() == agent; });
    m_places.check(routes);
    m_empty->setVisible(routes.isEmpty());
    m_cardBox->setVisible(!routes.isEmpty());
    // Newly made cards start closed, so the open state has to be applied after the sync, here
    // without animation.
    applyOpen();
}

void RoutesTab::applyOpen(bool animated)
{
    // An empty m_open equals no agent, which closes every card.
    for (RouteCard *card : std::as_const(m_cards))
        card->setOpen(m_open == card->routes().agent, animated);
}
