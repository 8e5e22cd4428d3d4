/*
 * Keeps the hover and existence state of a tile and schedules a repaint when either changes.
 * beginPaint() turns existence and the pressed state into the painter's opacity for whatever is
 * drawn next.
 */
#include "theme/hovertile.h"

#include <QPainter>

#include <cmath>

namespace {
// --- style
constexpr qreal kPressedOpacity = 0.70;
constexpr int kMinimumWidth = 10;
} // namespace

HoverTile::HoverTile(qreal missingOpacity, QWidget *parent)
    : QAbstractButton(parent)
    , m_missingOpacity(missingOpacity)
{
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

qreal HoverTile::drawnOpacity() const
{
    return m_exists.value_or(true) ? 1.0 : m_missingOpacity;
}

QSize HoverTile::sizeHint() const
{
    // Rounded up, so that a content height of 20.3 gets 21 px and isn't cut.
    return QSize(kMinimumWidth, int(std::ceil(contentHeight())));
}

QSize HoverTile::minimumSizeHint() const
{
    return sizeHint();
}

bool HoverTile::changeExists(std::optional<bool> exists)
{
    // Compares the optionals themselves: going from not known to missing is a change, though
    // exists() is false for both.
    if (exists == m_exists)
        return false;
    m_exists = exists;
    update();
    return true;
}

void HoverTile::beginPaint(QPainter &painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    // The two factors multiply: a missing opacity of 0.5 becomes 0.35 while pressed.
    painter.setOpacity(drawnOpacity() * (isDown() ? kPressedOpacity : 1.0));
}

void HoverTile::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void HoverTile::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
