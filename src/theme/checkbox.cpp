/*
 * Draws a checkable button as a box of fixed size. paintEvent() centres the box in the widget,
 * hands it to the static paint(), which needs no widget, and then draws the focus ring over it.
 * paint() goes through the paint cache with one key for each state, and paintBox() does the
 * drawing.
 */
#include "theme/checkbox.h"

#include "theme/ds.h"
#include "theme/focusring.h"
#include "theme/paintcache.h"
#include "theme/shapes.h"
#include "theme/symbols.h"

#include <QFocusEvent>
#include <QPainter>

namespace {
// --- style
constexpr qreal kRadius = 4;
constexpr qreal kStroke = 1.2;
constexpr qreal kMarkSide = 9;
constexpr auto kMarkSymbol = "checkmark";
}

CheckBox::CheckBox(bool checked, QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setChecked(checked);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Reached by Tab only: a click toggles the box without taking the focus.
    setFocusPolicy(Qt::TabFocus);
    FocusRing::markDrawsOwn(this);
    setCursor(Qt::PointingHandCursor);
}

void CheckBox::paint(QPainter &painter, const QRectF &face, bool checked)
{
    // The key names only the checked state, so whatever else paintBox() came to depend on would
    // have to join it.
    PaintCache::draw(painter, face.topLeft(), QSizeF(kSide, kSide),
                     checked ? QStringLiteral("checkbox:on") : QStringLiteral("checkbox:off"),
                     [checked](QPainter &target, const QRectF &box) { paintBox(target, box, checked); });
}

void CheckBox::paintBox(QPainter &painter, const QRectF &box, bool checked)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(Shapes::roundedRect(box, kRadius), checked ? DS::text() : DS::card());
    // A stroke lies half on each side of its path: moved in by 0.6, the 1.2 line stays inside the
    // box, and the radius shrinks to 3.4 to keep the corners concentric.
    const qreal inset = kStroke / 2;
    painter.strokePath(Shapes::roundedRect(box.adjusted(inset, inset, -inset, -inset), kRadius - inset),
                       QPen(DS::border(), kStroke));
    if (checked) {
        // Centred: a 9 px mark in a 16 px box starts 3.5 px from each edge.
        const QRectF mark(box.center() - QPointF(kMarkSide / 2, kMarkSide / 2), QSizeF(kMarkSide, kMarkSide));
        Symbols::paint(painter, QLatin1String(kMarkSymbol), mark, Qt::white, QFont::Bold);
    }
    painter.restore();
}

QSize CheckBox::sizeHint() const { return {kSide, kSide}; }

QSize CheckBox::minimumSizeHint() const { return sizeHint(); }

void CheckBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF face((width() - kSide) / 2.0, (height() - kSide) / 2.0, kSide, kSide);
    paint(painter, face, isChecked());
    if (FocusRing::shows(this))
        {
        const qreal inset = FocusRing::kInset;
        FocusRing::paint(painter, Shapes::roundedRect(face.adjusted(inset, inset, -inset, -inset), kRadius));
    }
}

void CheckBox::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
}

void CheckBox::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
}
