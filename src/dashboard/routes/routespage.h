#pragma once

#include "commands/routecommands.h"
#include "core/agentkind.h"
#include "dashboard/pageframe.h"

#include <QMap>

class AppStore;
class DesktopActions;
class ErrorLine;
class QVBoxLayout;
class RouteAgentCard;

// The dashboard's Routes page: for each agent whose configuration folders
// exist, a card with its MCP server count and its configuration places, each
// shown in the file manager with a click (a line above the cards says why
// one did not). Whether each place exists is
// looked up on a worker thread when the page is built, when the routes change
// and when it is shown again, and shown when the answer comes; never while
// painting. The search text does not filter it.
class RoutesPage : public PageFrame
{
    Q_OBJECT
public:
    RoutesPage(AppStore &store, DesktopActions &desktop, QWidget *parent = nullptr);

    // The cards in the store's order.
    QList<RouteAgentCard *> cards() const;
    PlaceCheck *placeCheck() const { return m_places.placeCheck(); }
    ErrorLine *failureLine() const { return m_failure; }

protected:
    void hideEvent(QHideEvent *event) override;

    void refresh() override;

private:
    AppStore &m_store;
    ErrorLine *m_failure = nullptr;
    QWidget *m_cardBox;
    QVBoxLayout *m_cardLayout;
    QMap<AgentKind, RouteAgentCard *> m_cards;
    RouteCommands::Places<RouteAgentCard> m_places;
};
