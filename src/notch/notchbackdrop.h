#pragma once

#include <QGradientStops>
#include <QRectF>

class QPainter;

// The dark fill of the notch outline: solid black where it meets the top edge
// and, when expanded, a darkened glass below with a hairline along the lower
// half of the outline and a soft drop shadow. The glass is translucent only
// over a blur of what lies behind (a compositor's); without one it is opaque,
// so that nothing below can be read through it.
struct NotchBackdrop {
    bool expanded = false;
    qreal topRadius = 0;
    qreal bottomRadius = 0;
    qreal solidHeight = 0; // from the top, stays solid black
    bool blurredBehind = false;

    // The top-to-bottom stops of the darkening gradient for a given height.
    QGradientStops stops(qreal height) const;
    // How far the shadow reaches outside the outline, on every side.
    static qreal shadowMargin();
    void paint(QPainter &painter, const QRectF &rect) const;
    // The two layers of paint(): the drop shadow (expanded only) and the
    // filled, shaded outline over it.
    void paintShadow(QPainter &painter, const QRectF &rect) const;
    void paintBody(QPainter &painter, const QRectF &rect) const;
    // How far the shadow starts below the top edge.
    static qreal shadowOffset();
};
