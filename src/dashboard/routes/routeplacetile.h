#pragma once

#include "core/agentroutes.h"

#include <QAbstractButton>
#include <QColor>

// One configuration place on the dashboard's routes page: the place's symbol
// on a tinted square in the agent's colour, its name, and its path ("~" for
// the home folder) or "Not created". A place where nothing exists is dimmed
// and takes no click.
// It starts as missing until setExists says otherwise.
class RoutePlaceTile : public QAbstractButton
{
    Q_OBJECT
public:
    RoutePlaceTile(const RouteItem &item, const QColor &agentColor, const QString &home, QWidget *parent = nullptr);

    const RouteItem &item() const { return m_item; }
    bool exists() const { return m_exists; }
    void setExists(bool exists);
    QString caption() const { return m_caption; }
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
    QString m_home;
    bool m_exists = false;
    QString m_caption;
    bool m_hovered = false;
};
