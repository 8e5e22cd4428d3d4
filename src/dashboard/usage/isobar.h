#pragma once

#include <QColor>
#include <QPolygonF>
#include <QRectF>

class QPainter;

// One column of the monthly spend bars, drawn as a small isometric block that
// fills its frame: two side faces meeting at a front edge down the middle and
// a diamond on top. Warm orange when highlighted, warm grey otherwise.
class IsoBar
{
public:
    struct Faces
    {
        QPolygonF left;
        QPolygonF right;
        QPolygonF top;
    };
    // The faces in a frame of `size`, origin at the top left. The top is 2t
    // high with d = min(22, width ÷ 2) and t = 0.55 d, for every height: a
    // bar lower than the top face is drawn by the same formulas.
    static Faces faces(const QSizeF &size);

    struct Colours
    {
        QColor leftTop;
        QColor leftBottom;
        QColor rightTop;
        QColor rightBottom;
        QColor top;
    };
    static Colours colours(bool highlight);

    // Fills the left, right and top faces (side faces with a vertical gradient
    // over the whole bar), then strokes the outlines; nothing is drawn below
    // the frame.
    static void paint(QPainter &painter, const QRectF &frame, bool highlight);
};
