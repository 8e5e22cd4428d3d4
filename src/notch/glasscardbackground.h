#pragma once

#include <QColor>
#include <QRectF>

#include <optional>

class QPainter;

// The translucent rounded background of the notch's cards: a faint white
// fill over a faint black one, with a border that fades downwards (in the
// highlight colour when one is given).
struct GlassCardBackground {
    qreal radius = 12;
    std::optional<QColor> highlight;

    void paint(QPainter &painter, const QRectF &rect) const;
};
