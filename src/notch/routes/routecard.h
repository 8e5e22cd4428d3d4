#pragma once

#include "core/agentroutes.h"

#include <QList>
#include <QSet>
#include <QWidget>

class QAbstractButton;
class PlaceCheck;
class QLabel;
class RevealBox;
class RouteTile;
class SymbolView;

// One agent's card in the notch routes tab: a header with the agent, its
// MCP server count and a chevron, which opens and closes the card, and,
// while open, a grid of six columns with one tile per configuration place,
// which opens and closes over an ease-out.
class RouteCard : public QWidget
{
    Q_OBJECT
public:
    RouteCard(const AgentRoutes &routes, const QString &home, QWidget *parent = nullptr);

    const AgentRoutes &routes() const { return m_routes; }
    bool isOpen() const { return m_open; }
    // A click opens or closes the card over an ease-out; other changes show at once.
    void setOpen(bool open, bool animated = false);
    // Shows each tile's place as the last look-up found it (dimmed when
    // missing), at the normal look while it has not been looked at.
    void showPlaceAnswers(const PlaceCheck &places);

    QAbstractButton *header() const { return m_header; }
    QString countText() const;
    const QList<RouteTile *> &tiles() const { return m_tiles; }

signals:
    void headerClicked(AgentKind agent);
    void placeClicked(const QString &path);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AgentRoutes m_routes;
    bool m_open = false;
    QAbstractButton *m_header;
    QLabel *m_count;
    SymbolView *m_chevron;
    QWidget *m_grid;
    RevealBox *m_reveal;
    QList<RouteTile *> m_tiles;
};
