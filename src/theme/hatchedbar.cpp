/*
 * Paints a capsule track, a tinted fill from its left end and stripes clipped to that fill. The
 * widget keeps a fraction and a colour and hands them to the static paint(), which also works on a
 * painter of another widget.
 */
#include "theme/hatchedbar.h"

#include "theme/ds.h"
#include "theme/shapes.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// --- style
constexpr qreal kTrackOpacity = 0.75;
constexpr qreal kFillOpacity = 0.35;
constexpr qreal kHatchSpacing = 4.5;
constexpr qreal kHatchWidth = 1.6;
constexpr qreal kOutlineOpacity = 0.9;
constexpr int kPreferredWidth = 160;
} // namespace

namespace Hatch {
QPainterPath path(const QRectF &rect, qreal spacing)
{
    QPainterPath p;
    // Put as a negation so that a NaN spacing is refused too; with a step of 0 the loop below
    // would not end.
    if (!(spacing > 0) || rect.isEmpty())
        return p;
    // Starts one height to the left, as a stripe from there ends in the top left corner: for a
    // height of 18, x begins at left - 18.
    for (qreal x = rect.left() - rect.height(); x < rect.right(); x += spacing) {
        p.moveTo(x, rect.bottom());
        p.lineTo(x + rect.height(), rect.top());
    }
    return p;
}
}

HatchedBar::HatchedBar(double fraction, const QColor &color, QWidget *parent)
    : QWidget(parent), m_fraction(fraction), m_color(color)
{
    PaintedParts::install();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void HatchedBar::setFraction(double fraction)
{
    m_fraction = fraction;
    update();
}

qreal HatchedBar::fillWidth(double fraction, qreal width, qreal height)
{
    // std::clamp would let NaN through, so it becomes 0 first.
    const double clamped = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    // For 160 by 18, a fraction of 0.5 gives 80, while 0.05 gives 8 and is raised to 18. A
    // fraction of 0 still shows a circle.
    return std::max<qreal>(width * clamped, height);
}

void HatchedBar::paint(QPainter &painter, const QRectF &rect, double fraction, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(Shapes::capsule(rect), DS::withOpacity(DS::track(), kTrackOpacity));
    const QRectF fill(rect.left(), rect.top(), fillWidth(fraction, rect.width(), rect.height()), rect.height());
    const QPainterPath shape = Shapes::capsule(fill);
    painter.fillPath(shape, DS::withOpacity(color, kFillOpacity));
    // Limits the clip to the stripes: the outline is centred on the fill's edge and would lose its
    // outer half.
    painter.save();
    painter.setClipPath(shape);
    painter.strokePath(Hatch::path(fill, kHatchSpacing), QPen(color, kHatchWidth));
    painter.restore();
    painter.strokePath(shape, QPen(DS::withOpacity(color, kOutlineOpacity), 1));
    painter.restore();
}

QSize HatchedBar::sizeHint() const { return {kPreferredWidth, int(kHeight)}; }

QSize HatchedBar::minimumSizeHint() const { return {int(kHeight), int(kHeight)}; }

void HatchedBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(0, 0, width(), kHeight), m_fraction, m_color);
}
