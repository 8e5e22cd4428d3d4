#pragma once

#include <QColor>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QWidget>

#include <cstdlib>
#include <functional>

// Offscreen rendering helpers shared by the theme tests.
namespace Rendering {

inline QImage blank(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

inline QImage paint(int w, int h, const std::function<void(QPainter &)> &draw)
{
    QImage image = blank(w, h);
    QPainter painter(&image);
    draw(painter);
    painter.end();
    return image;
}

// Lays the widget out at the given size and renders it with its children.
inline QImage widget(QWidget &w, const QSize &size)
{
    w.resize(size);
    w.ensurePolished();
    if (w.layout())
        w.layout()->activate();
    QImage image = blank(size.width(), size.height());
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Colours match when every channel (alpha included, un-premultiplied)
// differs by at most tolerance.
inline bool same(const QColor &a, const QColor &b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

inline QString describe(const QColor &c) { return c.name(QColor::HexArgb); }

}

#define QCOMPARE_COLOR(actual, expected)                                                                      \
    QVERIFY2(Rendering::same((actual), (expected)),                                                           \
             qPrintable(Rendering::describe(actual) + " != " + Rendering::describe(expected)))
