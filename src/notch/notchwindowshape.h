#pragma once

#include <QRect>
#include <QRectF>
#include <QRegion>

// Where the notch panel's window lies and which of its pixels show and take
// clicks, for the frame the panel shows at an instant. Everything is in the
// panel's coordinates (origin at the top left of the 780 × 600 area) except
// the two regions, which are in the window's own.
struct NotchWindowShape {
    QRect window;
    QRegion mask;  // empty: no mask, the window's clear pixels stay clear
    QRegion input; // clicks elsewhere go to the windows below

    // With a compositor: the window covers the whole panel area, clear
    // where nothing is drawn, and takes clicks within slack of the frame.
    static NotchWindowShape translucent(const QRectF &shown, qreal slack);
    // Without one: an opaque window cut to the outline of the frame. While
    // the frame moves towards settled, the window keeps covering everything
    // it has covered and the frame may reach (so that it is not resized on
    // every frame); once settled it covers the frame alone. While an opening
    // is due the window already covers the whole panel area (still cut to the
    // frame), so that the opening's first frame waits for no resize.
    static NotchWindowShape masked(const QRectF &shown, const QRectF &settled, bool expanded,
                                   const QRect &previousWindow, bool openingDue = false);

    bool operator==(const NotchWindowShape &) const = default;
};
