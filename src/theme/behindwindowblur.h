#pragma once

#include <QtGlobal>

class QPainter;
class QPainterPath;

// The glass of our windows over the desktop (the open notch panel, a desktop
// widget): a dark fill, translucent only over a compositor's blur of what lies
// behind (blurred), else opaque, so that nothing behind can be read through it.
namespace BehindWindowBlur {
void paint(QPainter &painter, const QPainterPath &area, bool blurred, qreal opacity = 1);
}
