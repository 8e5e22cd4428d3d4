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

// Colours match when every premultiplied channel differs by at most
// tolerance (so faint translucent colours compare as they are stored).
inline bool same(const QColor &a, const QColor &b, int tolerance = 3)
{
    const QRgb pa = qPremultiply(a.rgba()), pb = qPremultiply(b.rgba());
    return std::abs(qRed(pa) - qRed(pb)) <= tolerance && std::abs(qGreen(pa) - qGreen(pb)) <= tolerance
        && std::abs(qBlue(pa) - qBlue(pb)) <= tolerance && std::abs(qAlpha(pa) - qAlpha(pb)) <= tolerance;
}

// The colour of a pixel with its coverage taken away: what an antialiased
// edge pixel was painted with.
inline QColor opaque(const QColor &c) { return QColor(c.red(), c.green(), c.blue()); }

inline QString describe(const QColor &c) { return c.name(QColor::HexArgb); }

}

#define QCOMPARE_COLOR(actual, expected)                                                                      \
    QVERIFY2(Rendering::same((actual), (expected)),                                                           \
             qPrintable(Rendering::describe(actual) + " != " + Rendering::describe(expected)))
