/*
 * Paints a tab button from its state and answers which points belong to it. The setters store a
 * flag and ask for a repaint; painting then derives fill, symbol colour and dot from the static
 * helpers, which depend on their arguments and constants alone. Drawing and hit testing share the
 * same capsule outline, so clicks in the cut-off corners miss.
 */
#include "notch/tabicon.h"

#include "theme/accessiblerole.h"

#include "theme/ds.h"
#include "theme/shapes.h"
#include "theme/symbols.h"

#include <QPainter>

namespace {
// --- style
constexpr qreal kGlyph = 14;
constexpr qreal kPressedFill = 0.1;
constexpr qreal kHoverFill = 0.06;
constexpr qreal kRestFill = 0.0001;
constexpr qreal kPressedScale = 0.94;
constexpr qreal kDot = 6;
constexpr qreal kDotRight = 3;
constexpr qreal kDotUp = 2;

QRectF glyphRect()
{
    // kGlyph is a qreal, so the halves aren't truncated: the symbol's box starts at (10, 7) in the
    // 34 × 28 button.
    return QRectF((TabIcon::kWidth - kGlyph) / 2, (TabIcon::kHeight - kGlyph) / 2, kGlyph, kGlyph);
}
}

TabIcon::TabIcon(const QString &symbol, QWidget *parent)
    : NotchHoverButton(symbol, std::nullopt, parent)
{
    setFixedSize(kWidth, kHeight);
}

void TabIcon::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    AccessibleRole::setChecked(this, selected); // a page tab, selected while its tab shows
    update();
}

void TabIcon::setDot(bool dot)
{
    if (m_dot == dot)
        return;
    m_dot = dot;
    update();
}

qreal TabIcon::fillOpacity(bool selected, qreal hover, bool pressed)
{
    // Tested before the selection, so a selected tab still shows the pressed fill.
    if (pressed)
        return kPressedFill;
    // Linear from rest to hover: hover 0.5 gives 0.0001 + 0.0599 × 0.5 ≈ 0.03.
    return selected ? kRestFill : kRestFill + (kHoverFill - kRestFill) * hover;
}

QColor TabIcon::foreground(bool selected, bool hovered)
{
    return selected || hovered ? QColor(Qt::white) : DS::notchMuted();
}

QRectF TabIcon::dotRect()
{
    const QRectF glyph = glyphRect();
    // With the symbol's box ending at x 24 and starting at y 7, the dot's box starts at (21, 5).
    return QRectF(glyph.right() - kDot + kDotRight, glyph.top() - kDotUp, kDot, kDot);
}

QSize TabIcon::sizeHint() const
{
    return QSize(kWidth, kHeight);
}

bool TabIcon::hitButton(const QPoint &pos) const
{
    // Tests the pixel's centre rather than its top left corner, so that both ends of the capsule
    // are hit alike.
    return Shapes::capsule(QRectF(rect())).contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void TabIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    const qreal scale = isDown() ? kPressedScale : 1;
    // Moves the origin to the centre, scales, and moves it back, so that the button shrinks
    // towards its middle instead of its top left corner.
    painter.translate(box.center());
    painter.scale(scale, scale);
    painter.translate(-box.center());
    painter.fillPath(Shapes::capsule(box), DS::withOpacity(Qt::white, fillOpacity(m_selected, hoverAmount(), isDown())));
    Symbols::paint(painter, symbol(), glyphRect(), foreground(m_selected, isHovered()), QFont::Medium);
    if (m_dot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(DS::orange());
        painter.drawEllipse(dotRect());
    }
}
