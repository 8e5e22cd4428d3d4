/*
 * Paints a symbol centred on a rounded tile. The widget fixes its size once, in the constructor,
 * and passes its stored values to the static paint(), which can draw the same chip within another
 * widget.
 */
#include "theme/iconchip.h"

#include "theme/shapes.h"
#include "theme/symbols.h"

#include <QPainter>

#include <cmath>

IconChip::IconChip(const QString &symbol, const QColor &tint, const QColor &fg, qreal size, QWidget *parent)
    : QWidget(parent), m_symbol(symbol), m_tint(tint), m_fg(fg), m_size(size)
{
    setFixedSize(sizeHint());
}

void IconChip::setColors(const QColor &tint, const QColor &fg)
{
    m_tint = tint;
    m_fg = fg;
    update();
}

QSize IconChip::sizeHint() const
{
    // Rounded up, so that a chip of 26.5 gets 27 px and keeps its right and bottom edges.
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void IconChip::paint(QPainter &painter, const QRectF &rect, const QString &symbol, const QColor &tint,
                     const QColor &fg)
{
    // The shorter side sets the proportions: in a rectangle of 40 by 26 the radius is 7.8 and the
    // glyph 11.96.
    const qreal size = std::min(rect.width(), rect.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(Shapes::roundedRect(rect, 0.30 * size), tint);
    const qreal glyph = 0.46 * size;
    Symbols::paint(painter, symbol,
                   QRectF(rect.center().x() - glyph / 2, rect.center().y() - glyph / 2, glyph, glyph), fg, QFont::DemiBold);
    painter.restore();
}

void IconChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(0, 0, m_size, m_size), m_symbol, m_tint, m_fg);
}
