/*
 * Paints a translucent white rounded rectangle over the widget's whole area, with the radius and
 * opacity given to the constructor.
 */
#include "notch/sessions/cardparts.h"

#include "theme/ds.h"
#include "theme/shapes.h"

#include <QPainter>

RoundedFill::RoundedFill(qreal radius, qreal whiteOpacity, QWidget *parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_opacity(whiteOpacity)
{
}

void RoundedFill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Without this the curved corners would look stepped.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(Shapes::roundedRect(QRectF(rect()), m_radius), DS::withOpacity(Qt::white, m_opacity));
}
