#pragma once

#include "core/agentroutes.h"

#include <QAbstractButton>
#include <QColor>

// One configuration place in a notch routes card: a folder in the agent's
// colour with the place's own symbol on it, and the place's name. A place
// where nothing exists is dimmed but stays clickable. The tooltip shows the
// path, "~" for the home folder.
class RouteTile : public QAbstractButton
{
    Q_OBJECT
public:
    RouteTile(const RouteItem &item, const QColor &agentColor, const QString &home, QWidget *parent = nullptr);

    const RouteItem &item() const { return m_item; }
    bool exists() const { return m_exists; }
    void setExists(bool exists);
    // The opacity the tile is drawn at.
    qreal drawnOpacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    RouteItem m_item;
    QColor m_agentColor;
    bool m_exists = true;
    bool m_hovered = false;
};
