/*
 * Keeps one application-wide flag for the keyboard mode and a mark per widget, and strokes the
 * ring itself. setKeyboardMode() stores the flag and repaints nothing, so its caller has to update
 * the widgets concerned.
 */
#include "theme/focusring.h"

#include "theme/ds.h"

#include <QPainter>
#include <QWidget>

namespace {
// --- style
constexpr qreal kInnerWidth = 1.25; // the light line in the middle
const QColor kInner(255, 255, 255);

const char *const kDrawsOwnProperty = "drawsOwnFocusRing";
bool s_keyboardMode = false;
} // namespace

namespace FocusRing {
bool keyboardMode()
{
    return s_keyboardMode;
}

void setKeyboardMode(bool on)
{
    s_keyboardMode = on;
}

bool shows(const QWidget *widget)
{
    return s_keyboardMode && widget->hasFocus();
}

void markDrawsOwn(QWidget *widget)
{
    widget->setProperty(kDrawsOwnProperty, true);
}

bool drawsOwn(const QWidget *widget)
{
    return widget->property(kDrawsOwnProperty).toBool();
}

void paint(QPainter &painter, const QPainterPath &shape)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.strokePath(shape, QPen(DS::blue(), kWidth));
    // Goes over the middle of the wide stroke, which leaves (3.5 - 1.25) / 2 = 1.125 of accent on
    // either side.
    painter.strokePath(shape, QPen(kInner, kInnerWidth));
    painter.restore();
}
}
