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

// Lays the widget out at the given size and renders it with its children,
// as its parent window would (graphics effects included).
inline QImage widget(QWidget &w, const QSize &size)
{
    QWidget host;
    QWidget *oldParent = w.parentWidget();
    w.setParent(&host);
    w.move(0, 0);
    w.resize(size);
    host.resize(size);
    w.ensurePolished();
    if (w.layout())
        w.layout()->activate();
    QImage image = blank(size.width(), size.height());
    host.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    w.setParent(oldParent);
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
