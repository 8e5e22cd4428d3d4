/*
 * Paints the card in two passes: the background hook under a rounded clip, then the outline
 * through paintSurface with no brush, so a subclass can replace the background and keep the edge.
 * The shadow is a graphics effect on the widget, drawn outside paintEvent.
 */
#include "theme/cozysurface.h"

#include "theme/cozyshadoweffect.h"
#include "theme/ds.h"
#include "theme/shapes.h"

#include <QPainter>

CozySurface::CozySurface(const QBrush &fill, qreal radius, QWidget *parent)
    : QWidget(parent), m_fill(fill), m_radius(radius), m_shadow(new CozyShadowEffect(radius, this))
{
    setGraphicsEffect(m_shadow);
}

void CozySurface::paintSurface(QPainter &painter, const QRectF &rect, const QBrush &fill, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(Shapes::roundedRect(rect, radius));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(DS::border(), 1));
    // A 1 px pen straddles its path, so half a pixel of inset keeps the stroke inside rect; the
    // radius shrinks equally to keep the corners concentric.
    painter.drawPath(Shapes::roundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5));
    painter.restore();
}

void CozySurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const QPainterPath shape = Shapes::roundedRect(r, m_radius);
    painter.save();
    painter.setClipPath(shape);
    paintBackground(painter, shape);
    painter.restore();
    paintSurface(painter, r, Qt::NoBrush, m_radius);
}

void CozySurface::paintBackground(QPainter &painter, const QPainterPath &shape)
{
    painter.fillPath(shape, m_fill);
}
