/*
 * Draws a text's initials on a tinted rounded square. The static paint() does the drawing for any
 * painter and rectangle, and the widget's paint event calls it with a square of its own side. The
 * initials are worked out from the stored text at each paint.
 */
#include "theme/monogram.h"

#include "core/format.h"
#include "theme/ds.h"
#include "theme/shapes.h"
#include "theme/themefont.h"

#include <QPainter>

#include <cmath>

namespace {
// --- style
// Shares of the square's side.
constexpr qreal kCornerShare = 0.34;
constexpr qreal kLetterShare = 0.38;
constexpr qreal kFillOpacity = 0.14;
} // namespace

Monogram::Monogram(const QString &text, const QColor &color, qreal size, QWidget *parent)
    : QWidget(parent), m_text(text), m_color(color), m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString Monogram::initials() const { return Format::monogram(m_text); }

void Monogram::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
}

QSize Monogram::sizeHint() const
{
    // Rounded up so that a fractional side is not cut off: 22.5 asks for 23 by 23.
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void Monogram::paint(QPainter &painter, const QRectF &rect, const QString &text, const QColor &color)
{
    const qreal s = std::min(rect.width(), rect.height());
    // The largest square centred in the rectangle: 40 by 24 gives a side of 24 that starts 8 from
    // the left.
    const QRectF square(rect.center().x() - s / 2, rect.center().y() - s / 2, s, s);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(Shapes::roundedRect(square, kCornerShare * s), DS::withOpacity(color, kFillOpacity));
    painter.setFont(ThemeFont::rounded(kLetterShare * s, QFont::Bold));
    painter.setPen(color);
    painter.drawText(square, Qt::AlignCenter | Qt::TextSingleLine, Format::monogram(text));
    painter.restore();
}

void Monogram::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(0, 0, m_size, m_size), m_text, m_color);
}
