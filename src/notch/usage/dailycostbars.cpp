/*
 * Draws daily costs as bars whose geometry comes from a static function of the days and the plot
 * size, so it can be worked out without a widget. setDays() keeps the list and asks for a repaint;
 * each paint computes the bars afresh from the current size, so resizing needs no extra step.
 */
#include "notch/usage/dailycostbars.h"

#include "theme/ds.h"
#include "theme/shapes.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// --- style
constexpr qreal kBarShare = 0.72; // of a day's slot; the rest is the gap
constexpr qreal kMinimumBarWidth = 1;
constexpr qreal kRadius = 2;
constexpr qreal kBottomOpacity = 0.5;
constexpr int kMinimumWidth = 40;
}

DailyCostBars::DailyCostBars(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DailyCostBars::setDays(const QList<UsageDay> &days)
{
    if (days == m_days)
        return;
    m_days = days;
    update();
}

// Days must come in rising index order, since the first and last set the scale. Indexes 3, 4 and 6
// in a plot 80 wide give 4 slots of 20 and bars 14.4 wide, centred at 10, 30 and 70. Costs 1, 2
// and 4 at height 46 give heights 11.5, 23 and 46.
QList<QRectF> DailyCostBars::barRects(const QList<UsageDay> &days, const QSizeF &plot)
{
    QList<QRectF> rects;
    if (days.isEmpty())
        return rects;
    const int first = days.first().index;
    const int slotCount = std::max(1, days.last().index - first + 1);
    const qreal slot = plot.width() / slotCount;
    // Over a long span the minimum can exceed the slot, and neighbouring bars then overlap.
    const qreal width = std::max(kMinimumBarWidth, slot * kBarShare);
    double highest = 0;
    for (const UsageDay &day : days) {
        // An infinite or NaN cost must not set the scale, or it would spoil the other bars'
        // shares.
        if (std::isfinite(day.cost))
            highest = std::max(highest, day.cost);
    }
    rects.reserve(days.size());
    for (const UsageDay &day : days) {
        double share = highest > 0 && std::isfinite(day.cost) ? day.cost / highest : 0;
        // A negative cost becomes an empty bar rather than a rectangle of negative height.
        share = std::clamp(share, 0.0, 1.0);
        const qreal height = plot.height() * share;
        const qreal centre = slot * (day.index - first + 0.5);
        rects.append(QRectF(centre - width / 2, plot.height() - height, width, height));
    }
    return rects;
}

QSize DailyCostBars::sizeHint() const
{
    return QSize(kMinimumWidth, kHeight);
}

QSize DailyCostBars::minimumSizeHint() const
{
    return QSize(kMinimumWidth, kHeight);
}

void DailyCostBars::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QRectF &bar : barRects(m_days, size())) {
        // barRects() keeps a place for days without a height; there is nothing to fill for them.
        if (bar.height() <= 0)
            continue;
        QLinearGradient gradient(bar.topLeft(), bar.bottomLeft());
        gradient.setColorAt(0, DS::teal());
        gradient.setColorAt(1, DS::withOpacity(DS::teal(), kBottomOpacity));
        // The radius is held to half the shorter side, so that a bar 2 px high gets 1 px corners
        // instead of overlapping arcs.
        painter.fillPath(Shapes::roundedRect(bar, std::min(kRadius, std::min(bar.width(), bar.height()) / 2)),
                         gradient);
    }
}
