#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QList>
#include <QRectF>

// The one palette of every window. Opaque colours are sRGB; the translucent
// ones are plain black or white at an opacity.
namespace DS {
QColor window();
QColor panel();
QColor card();
QColor cardOuter();
QColor border();
QColor hairline();
QColor text();
QColor muted();
QColor faint();
QColor track();
QColor ink();
QColor brand();
QColor brandDeep();
// The heat map's six steps from no activity to the busiest hour.
QList<QColor> heatRamp();
QColor peach();
QColor green();
QColor greenSoft();
QColor red();
QColor redSoft();
QColor orange();
QColor orangeSoft();
QColor blue();
QColor blueSoft();
QColor teal();
QColor olive();
QColor amber();
// The limit gauge's step between green and amber.
QColor yellowGreen();
// The token mix's cache-read share.
QColor cacheGrey();
// The two cards stacked behind the live card.
QColor stackBack();
QColor stackMiddle();
// The chat's send button.
QColor sendFill();
// Runs from the top-leading to the bottom-trailing corner of rect.
QLinearGradient heroGradient(const QRectF &rect);
QColor notchCard();
QColor notchText();
QColor notchMuted();
QColor notchFaint();
// The notch's backdrop tint where a compositor would blur.
QColor notchTint();

// A copy of color at the given opacity (multiplied with its own alpha).
QColor withOpacity(const QColor &color, qreal opacity);
QColor fromRgb(quint32 rgb);
}
