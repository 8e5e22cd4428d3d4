/*
 * Lays out one tile per item of an agent's routes and turns a tile's click into placeClicked with
 * that item's path. The tiles are built once, in the constructor; afterwards showPlaceAnswers()
 * passes each tile the answer for its own path.
 */
#include "dashboard/routes/routeagentcard.h"

#include "dashboard/routes/routeplacetile.h"
#include "store/placecheck.h"
#include "store/routesfigures.h"
#include "theme/ds.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace {
// --- style
constexpr int kGridSpacing = 12;
constexpr int kColumnMinimum = 10;
}

RouteAgentCard::RouteAgentCard(const AgentRoutes &routes, const QString &home, QWidget *parent)
    : TitledCard(Agents::name(routes.agent), RoutesFigures::mcpServers(routes.mcpCount), std::nullopt, std::nullopt,
              false, parent)
    , m_routes(routes)
{
    auto *grid = new QWidget(body());
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(kGridSpacing);
    layout->setVerticalSpacing(kGridSpacing);
    for (int c = 0; c < RoutesFigures::kColumns; ++c) {
        // Unused columns get the same stretch and minimum, so an agent with few places has tiles
        // no wider than those of a full row.
        layout->setColumnStretch(c, 1);
        layout->setColumnMinimumWidth(c, kColumnMinimum);
    }
    const QColor agentColor = DS::fromRgb(Agents::color(routes.agent));
    for (int i = 0; i < routes.items.size(); ++i) {
        const RouteItem &item = routes.items[i];
        auto *tile = new RoutePlaceTile(item, agentColor, home, grid);
        // Each agent has tiles of the same names: a screen reader hears whose ("Claude Code Skills").
        tile->setAccessibleName(Agents::name(routes.agent) + QStringLiteral(" ") + item.name);
        // The lambda copies the path, as item refers into the constructor's argument, which may be
        // gone by the time of a click.
        connect(tile, &QAbstractButton::clicked, this, [this, path = item.path] { emit placeClicked(path); });
        // The cell's x is the column and its y the row, while addWidget() takes the row first.
        const QPoint cell = RoutesFigures::gridCell(i);
        layout->addWidget(tile, cell.y(), cell.x());
        m_tiles.append(tile);
    }
    grid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    bodyLayout()->addWidget(grid);
}

void RouteAgentCard::showPlaceAnswers(const PlaceCheck &places)
{
    for (RoutePlaceTile *tile : std::as_const(m_tiles))
        tile->setExists(places.answer(tile->item().path));
}
