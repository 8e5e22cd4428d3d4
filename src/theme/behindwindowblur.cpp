/*
 * Fills the area with the notch tint at an alpha scaled by the opacity: over a blur, opacity 0.5
 * gives 0.78 × 0.5 = 0.39.
 */
#include "theme/behindwindowblur.h"

#include "theme/ds.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// --- style
constexpr qreal kBlurAlpha = 0.78; // the heads-up glass over a blur
}

void BehindWindowBlur::paint(QPainter &painter, const QPainterPath &area, bool blurred, qreal opacity)
{
    if (opacity <= 0)
        return;
    painter.fillPath(area, DS::withOpacity(DS::notchTint(), (blurred ? kBlurAlpha : 1) * opacity));
}
