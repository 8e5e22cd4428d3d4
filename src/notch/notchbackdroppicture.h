#pragma once

#include "notch/notchbackdrop.h"

#include <QImage>

// Draws the backdrop of a frame that changes on every frame of a motion.
// Its drop shadow is the costly part (rings of the outline with the outline
// cut out), and only its corners and ends differ: it is drawn once, around a
// small frame with the same radii, and its pieces are copied to the corners,
// with the one-pixel column and row between them stretched along the sides.
// The frame is drawn at whole device pixels, where the pieces fit exactly; a
// frame too small to hold the pieces is drawn whole.
class NotchBackdropPicture
{
public:
    void paint(QPainter &painter, const NotchBackdrop &backdrop, const QRectF &frame, qreal pixelRatio);

    // The frame moved to whole device pixels.
    static QRectF snapped(const QRectF &frame, qreal pixelRatio);

private:
    struct Key {
        qreal topRadius = -1;
        qreal bottomRadius = -1;
        qreal pixelRatio = 0;
        bool operator==(const Key &) const = default;
    };
    Key m_key;
    QImage m_shadow;
};
