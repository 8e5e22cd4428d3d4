#include "notch/sessions/cardparts.h"

#include "theme/ds.h"
#include "theme/shapes.h"
#include "theme/plainlabel.h"

#include <QLabel>
#include <QPainter>

QLabel *plainCardLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    return plainLabel(text, font, color, parent);
}

RoundedFill::RoundedFill(qreal radius, qreal whiteOpacity, QWidget *parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_opacity(whiteOpacity)
{
}

void RoundedFill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(Shapes::roundedRect(QRectF(rect()), m_radius), DS::withOpacity(Qt::white, m_opacity));
}
