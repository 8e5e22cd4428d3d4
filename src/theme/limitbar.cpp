/*
 * Keeps a share and a colour and turns them into two rounded rectangles at each paint; nothing
 * else is stored between paints, so a change needs no more than update().
 */
#include "theme/limitbar.h"

#include "theme/ds.h"

#include <QPainter>

namespace {
// --- style
constexpr qreal kTrackOpacity = 0.10;
}

LimitBar::LimitBar(double fill, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_fill(fill)
    , m_color(color)
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LimitBar::set(double fill, const QColor &color)
{
    if (fill == m_fill && color == m_color)
        return;
    m_fill = fill;
    m_color = color;
    update();
}

void LimitBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track(rect());
    const qreal r = track.height() / 2;
    painter.setBrush(DS::withOpacity(Qt::white, kTrackOpacity));
    painter.drawRoundedRect(track, r, r);
    QRectF fill = track;
    // The share is used as it comes, so callers keep it in range: on a 200 px track 0.25 gives 50
    // px.
    fill.setWidth(track.width() * m_fill);
    painter.setBrush(m_color);
    painter.drawRoundedRect(fill, r, r);
}
