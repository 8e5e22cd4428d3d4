#pragma once

#include "core/agentroutes.h"

#include "theme/hovertile.h"

#include <QColor>

// One configuration place on the dashboard's routes page: the place's symbol
// on a tinted square in the agent's colour, its name, and its path ("~" for
// the home folder) or "Not created". A place where nothing exists is dimmed
// and takes no click. Until it is known whether the place exists, the tile
// shows its path at the normal look and takes no click either.
class RoutePlaceTile : public HoverTile
{
    Q_OBJECT
public:
    RoutePlaceTile(const RouteItem &item, const QColor &agentColor, const QString &home, QWidget *parent = nullptr);

    const RouteItem &item() const { return m_item; }
    void setExists(std::optional<bool> exists);
    QString caption() const { return m_caption; }

protected:
    qreal contentHeight() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyExists();

    RouteItem m_item;
    QColor m_agentColor;
    QString m_home;
    QString m_caption;
};
