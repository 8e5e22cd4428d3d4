#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

// Offscreen pictures of widgets, for tests that look at pixels.
namespace Pixels {

// The widget with its children rendered on white at a device pixel ratio.
inline QImage rendered(QWidget &widget, qreal ratio = 1)
{
    QImage image((QSizeF(widget.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The sum of squared differences between horizontal neighbours in area: a
// sharp edge scores higher than the same edge smeared over more pixels.
inline double sharpness(const QImage &image, const QRect &area)
{
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x < area.right(); ++x) {
            const double d = qGray(image.pixel(x, y)) - qGray(image.pixel(x + 1, y));
            sum += d * d;
        }
    return sum;
}

} // namespace Pixels
