#pragma once

#include <QPainterPath>

class QPainter;
class QWidget;

// The ring around the control that has the keyboard focus. As a browser's
// focus-visible: it shows while the user moves about with the keyboard (Tab,
// Shift+Tab and the arrow keys turn the keyboard mode on, a mouse press turns
// it off), never after a click, and once: a widget that draws the ring itself
// says so, and gets no second one. Two tones, a light line between two
// accent lines, so that it stands out on light and dark controls alike.
namespace FocusRing {
// The ring's whole width; its centre line lies this far inside what it rings.
inline constexpr qreal kWidth = 3.5;
inline constexpr qreal kInset = kWidth / 2;

bool keyboardMode();
// KeyboardAccess follows the keys and the mouse (and repaints what changes).
void setKeyboardMode(bool on);
// The widget has the focus and the ring shows for it now.
bool shows(const QWidget *widget);

// Marks a widget that draws its own ring (through paint()) or a focus look
// of its own (a text field's border): no ring is added around it. The mark is
// a property of the widget, so it survives a rename of the class.
void markDrawsOwn(QWidget *widget);
bool drawsOwn(const QWidget *widget);

// Strokes the ring along shape (its centre line: kInset inside the edge).
void paint(QPainter &painter, const QPainterPath &shape);
}
