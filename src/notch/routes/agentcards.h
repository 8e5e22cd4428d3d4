#pragma once

#include "core/agentroutes.h"

#include <QBoxLayout>
#include <QList>
#include <QMap>
#include <QWidget>

// Brings the cards of a routes view in line with routes, one card per agent
// in the store's order (an agent listed twice shows once, as first listed):
// an agent whose routes did not change keeps its card (and whatever is under
// the pointer), a changed one gets a new card from make(routes), and the card
// of an agent that is gone is removed later (a click inside it may still be
// on the stack). Card::routes() tells what a card shows.
template <typename Card, typename Make>
void syncAgentCards(QBoxLayout *layout, QMap<AgentKind, Card *> &cards, const QList<AgentRoutes> &routes, Make make)
{
    QMap<AgentKind, Card *> kept;
    QList<Card *> order;
    for (const AgentRoutes &agent : routes) {
        if (kept.contains(agent.agent))
            continue;
        Card *card = cards.take(agent.agent);
        if (card && card->routes() != agent) {
            layout->removeWidget(card);
            card->hide();
            card->deleteLater();
            card = nullptr;
        }
        if (!card)
            card = make(agent);
        kept.insert(agent.agent, card);
        order.append(card);
    }
    for (Card *gone : std::as_const(cards)) {
        layout->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    cards = kept;
    for (Card *card : std::as_const(order)) {
        layout->removeWidget(card);
        layout->addWidget(card);
        card->show(); // at once, not when the layout gets round to it
    }
}
