/*
 * Paints a round button whose fill, size and symbol colour are worked out afresh in each
 * paintEvent from the base's hover and press amounts and the button's own active flag, rotation
 * and colour. The setters only store a changed value and ask for a repaint. Clicks count inside
 * the circle only, not in the corners of the square widget.
 */
#include "notch/notchiconbutton.h"

#include "theme/ds.h"
#include "theme/symbols.h"

#include <QPainter>

namespace {
// --- style
constexpr int kSide = 26;
constexpr qreal kGlyph = 13;
constexpr qreal kPressedFill = 0.18;
constexpr qreal kActiveFill = 0.14;
constexpr qreal kHoverFill = 0.09;
constexpr qreal kRestFill = 0.0001;
constexpr qreal kPressedScale = 0.92;
const Spring kPressSpring{0.2, 0.825};
}

NotchIconButton::NotchIconButton(const QString &symbol, bool active, QWidget *parent)
    : NotchHoverButton(symbol, kPressSpring, parent)
    , m_active(active)
{
    setProperty("focusRingRadius", kSide / 2.0); // the keyboard's ring is round, as the button
}

void NotchIconButton::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    update();
}

void NotchIconButton::setSymbolRotation(qreal degrees)
{
    if (m_rotation == degrees)
        return;
    m_rotation = degrees;
    update();
}

void NotchIconButton::setSymbolColor(const QColor &color)
{
    if (m_symbolColor == color)
        return;
    m_symbolColor = color;
    update();
}

// Hover is a plain yes or no here, so the symbol changes colour at once while the fill eases.
QColor NotchIconButton::foreground(bool active, bool hovered)
{
    return active || hovered ? QColor(Qt::white) : DS::notchMuted();
}

qreal NotchIconButton::fillOpacity(bool active, qreal hover, qreal press)
{
    // Hover lightens only an inactive button; an active one rests at 0.14 either way.
    const qreal rest = active ? kActiveFill : kRestFill + (kHoverFill - kRestFill) * hover;
    // Blends from the resting fill to the pressed one: hovered and half pressed gives 0.09 + 0.09
    // * 0.5 = 0.135, and a full press gives 0.18 from either rest.
    return rest + (kPressedFill - rest) * press;
}

QSize NotchIconButton::sizeHint() const
{
    return QSize(kSide, kSide);
}

bool NotchIconButton::hitButton(const QPoint &pos) const
{
    // At 26 by 26 the corner (0, 0) lies (-13, -13) from the centre: 338 is more than 169, so it
    // misses.
    const QPointF d = QPointF(pos) - QRectF(rect()).center();
    const qreal r = kSide / 2.0;
    return d.x() * d.x() + d.y() * d.y() <= r * r;
}

void NotchIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const qreal scale = 1 - (1 - kPressedScale) * pressAmount();
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DS::withOpacity(Qt::white, fillOpacity(m_active, hoverAmount(), pressAmount())));
    painter.drawEllipse(QRectF(-kSide / 2.0, -kSide / 2.0, kSide, kSide));
    // Turned after the circle is drawn, about the origin that translate moved to the centre, so
    // only the symbol rotates.
    painter.rotate(m_rotation);
    Symbols::paint(painter, symbol(), QRectF(-kGlyph / 2, -kGlyph / 2, kGlyph, kGlyph),
                   m_symbolColor.isValid() ? m_symbolColor : foreground(m_active, isHovered()), QFont::Medium);
}
