#pragma once

#include "core/agentroutes.h"
#include "theme/titledcard.h"

#include <QList>
#include <QSet>

class PlaceCheck;
class RoutePlaceTile;

// One agent on the dashboard's routes page: its name, its MCP server count in
// the trailing capsule, and a grid of six columns with one tile per
// configuration place.
class RouteAgentCard : public TitledCard
{
    Q_OBJECT
public:
    RouteAgentCard(const AgentRoutes &routes, const QString &home, QWidget *parent = nullptr);

    const AgentRoutes &routes() const { return m_routes; }
    const QList<RoutePlaceTile *> &tiles() const { return m_tiles; }
    // Shows each tile's place as the last look-up found it: dimmed and
    // disabled when missing, waiting at the normal look while not looked at.
    void showPlaceAnswers(const PlaceCheck &places);

signals:
    void placeClicked(const QString &path);

private:
    AgentRoutes m_routes;
    QList<RoutePlaceTile *> m_tiles;
};
