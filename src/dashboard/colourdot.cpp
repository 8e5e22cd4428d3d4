/*
 * Paints a filled circle across a square widget of fixed size, and makes plain text labels by
 * handing its arguments on to plainLabel().
 */
#include "dashboard/colourdot.h"
#include "theme/plainlabel.h"

#include <QLabel>
#include <QPainter>

ColourDot::ColourDot(int side, const QColor &color, QWidget *parent) : QWidget(parent), m_color(color)
{
    setFixedSize(side, side);
}

void ColourDot::setColor(const QColor &color)
{
    // Setting the same colour again costs no repaint.
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void ColourDot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawEllipse(QRectF(rect()));
}

QLabel *plainTextLabel(const QFont &font, const QColor &color, const QString &text)
{
    return plainLabel(text, font, color);
}
