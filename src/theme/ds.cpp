/*
 * Supplies the colours and the one gradient that widgets paint with, each built from constants on
 * every call, so nothing is shared and calls need no order. Opaque colours go through fromRgb,
 * translucent ones through black and white, which stay private here.
 */
#include "theme/ds.h"

#include <algorithm>

namespace {
QColor black(qreal opacity) { return QColor::fromRgbF(0, 0, 0, float(opacity)); }
QColor white(qreal opacity) { return QColor::fromRgbF(1, 1, 1, float(opacity)); }
}

namespace DS {
// The bits above the lowest 24 are ignored and the alpha is full: 0xF2651C gives red 242, green
// 101, blue 28.
QColor fromRgb(quint32 rgb) { return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

QColor withOpacity(const QColor &color, qreal opacity)
{
    // A spring that overshoots its end may hand in a little more than 1 or less than 0.
    QColor c = color;
    // Scales the colour's own alpha instead of replacing it: a colour at 0.5 asked for at 0.5 ends
    // at 0.25, and an opacity of 1.04 counts as 1.
    c.setAlphaF(float(color.alphaF() * std::clamp(opacity, 0.0, 1.0)));
    return c;
}

QColor window() { return fromRgb(0xEDEDED); }
QColor panel() { return fromRgb(0xF7F7F7); }
QColor card() { return fromRgb(0xFFFFFF); }
QColor cardOuter() { return fromRgb(0xF3F3F3); }
QColor border() { return black(0.07); }
QColor hairline() { return black(0.07); }
QColor text() { return fromRgb(0x111111); }
QColor muted() { return fromRgb(0x6B6B6B); }
QColor faint() { return fromRgb(0xA3A3A3); }
QColor track() { return fromRgb(0xEBEBEB); }
QColor ink() { return fromRgb(0x111111); }
QColor brand() { return fromRgb(0xF2651C); }
QColor brandDeep() { return fromRgb(0xD9480F); }
QList<QColor> heatRamp()
{
    // The order is the scale, palest first, so a new step has to go in at its place.
    return {track(), fromRgb(0xFDE3CF), fromRgb(0xFBBF8E), fromRgb(0xF7924F), brand(), brandDeep()};
}
QColor peach() { return fromRgb(0xF9B48C); }
QColor green() { return fromRgb(0x2BA36F); }
QColor greenSoft() { return fromRgb(0xE3F5EA); }
QColor red() { return fromRgb(0xE04B4B); }
QColor redSoft() { return fromRgb(0xFCE8E6); }
QColor orange() { return fromRgb(0xF2651C); }
QColor orangeSoft() { return fromRgb(0xFFEADB); }
QColor blue() { return fromRgb(0x5B6CF0); }
QColor blueSoft() { return fromRgb(0xE9EBFE); }
QColor teal() { return fromRgb(0x33A999); }
QColor olive() { return fromRgb(0x9AA83C); }
QColor amber() { return fromRgb(0xF0B43C); }
QColor yellowGreen() { return fromRgb(0x9CC43A); }
QColor cacheGrey() { return fromRgb(0xD4D4D4); }
QColor stackBack() { return fromRgb(0xBDBDBD); }
QColor stackMiddle() { return fromRgb(0x5A5A5A); }
QColor sendFill() { return fromRgb(0x18181B); }

QLinearGradient heroGradient(const QRectF &rect)
{
    // The corners are in the coordinates of rect, so the gradient fits only what is painted in
    // that same place.
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, fromRgb(0x2A2A2A));
    gradient.setColorAt(1, fromRgb(0x111111));
    return gradient;
}

QColor notchCard() { return white(0.06); }
QColor notchText() { return white(0.92); }
QColor notchMuted() { return white(0.50); }
QColor notchFaint() { return white(0.32); }
QColor notchTint() { return fromRgb(0x1C1C1E); }
}
