/*
 * Draws a picture by copying a pixmap made once with the caller's function, or calls that function
 * directly where a copy would not match pixel for pixel. The pixmap is found by the key and the
 * pixel ratio alone, so the key must tell apart whatever else changes the look, size and colours
 * included.
 */
#include "theme/paintcache.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

#include <cmath>

namespace {
bool whole(qreal value)
{
    return std::abs(value - std::round(value)) < 1e-6;
}
} // namespace

void PaintCache::draw(QPainter &painter, const QPointF &topLeft, const QSizeF &size, const QString &key,
                      const std::function<void(QPainter &, const QRectF &)> &paint)
{
    const QRectF box(topLeft, size);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QTransform transform = painter.deviceTransform();
    const QPointF onDevice = transform.map(topLeft);
    // At a ratio of 1.5 a side of 16 makes 24 device pixels and can be copied, while 15 makes 22.5
    // and is painted directly.
    const bool copies = transform.type() <= QTransform::TxScale && qFuzzyCompare(transform.m11(), ratio)
        && qFuzzyCompare(transform.m22(), ratio) && whole(onDevice.x()) && whole(onDevice.y())
        && whole(size.width() * ratio) && whole(size.height() * ratio) && painter.opacity() == 1.0
        && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
    if (!copies) {
        paint(painter, box);
        return;
    }
    const QString fullKey = key + QLatin1Char('@') + QString::number(ratio);
    QPixmap picture;
    if (!QPixmapCache::find(fullKey, &picture)) {
        picture = QPixmap((size * ratio).toSize());
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter inPicture(&picture);
        paint(inPicture, QRectF(QPointF(0, 0), size));
        inPicture.end();
        QPixmapCache::insert(fullKey, picture);
    }
    painter.drawPixmap(topLeft, picture);
}
