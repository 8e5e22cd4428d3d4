#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>

class QPainter;

// Small pictures painted again and again (a row's check box, its monogram)
// are painted once into a pixmap kept in QPixmapCache under key, then copied.
// Where the copy would not land on whole device pixels (a rotated or oddly
// scaled painter, a place between pixels) it paints directly, so what shows
// is the same either way. Not for text: glyphs blend differently onto a
// clear picture than onto the row beneath.
namespace PaintCache {
void draw(QPainter &painter, const QPointF &topLeft, const QSizeF &size, const QString &key,
          const std::function<void(QPainter &, const QRectF &)> &paint);
}
