#pragma once

#include <QPainterPath>
#include <Qt>

class QPainter;

// The ring a control shows while it has keyboard focus (never after a click).
namespace FocusRing {
bool isKeyboardReason(Qt::FocusReason reason);
// Strokes shape in the focus colour.
void paint(QPainter &painter, const QPainterPath &shape);
}
