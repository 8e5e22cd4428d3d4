#pragma once

#include "core/agentroutes.h"

#include "theme/hovertile.h"

#include <QColor>

// One configuration place in a notch routes card: a folder in the agent's
// colour with the place's own symbol on it, and the place's name. A place
// where nothing exists is dimmed but stays clickable; one not looked at yet
// shows at the normal look. The tooltip shows the path, "~" for the home folder.
class RouteTile : public HoverTile
{
    Q_OBJECT
public:
    RouteTile(const RouteItem &item, const QColor &agentColor, const QString &home, QWidget *parent = nullptr);

    const RouteItem &item() const { return m_item; }
    void setExists(std::optional<bool> exists) { changeExists(exists); }

protected:
    qreal contentHeight() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    RouteItem m_item;
    QColor m_agentColor;
};
