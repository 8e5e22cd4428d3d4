#include "theme/focusring.h"

#include "theme/ds.h"

#include <QPainter>

namespace {
// --- style
constexpr qreal kOpacity = 0.6;
constexpr qreal kWidth = 1.5;
} // namespace

namespace FocusRing {
bool isKeyboardReason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

void paint(QPainter &painter, const QPainterPath &shape)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(shape, QPen(DS::withOpacity(DS::blue(), kOpacity), kWidth));
    painter.restore();
}
}
