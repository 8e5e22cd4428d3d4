/*
 * Shows one symbol as a widget: the setters store a value and ask for a repaint, and paintEvent
 * hands the stored values to Symbols::paint.
 */
#include "theme/symbolview.h"

#include "theme/symbols.h"

#include <QPainter>

#include <cmath>

SymbolView::SymbolView(const QString &symbol, qreal size, const QColor &color, QWidget *parent)
    : QWidget(parent), m_symbol(symbol), m_size(size), m_color(color)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolView::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    update();
}

void SymbolView::setWeight(QFont::Weight weight)
{
    m_weight = weight;
    update();
}

void SymbolView::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QSize SymbolView::sizeHint() const
{
    // Rounded up so a fractional size isn't cut: 12.5 asks for 13.
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void SymbolView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Symbols::paint(painter, m_symbol, QRectF(rect()), m_color, m_weight);
}
