#pragma once

#include "theme/paintedparts.h"

#include <QColor>
#include <QPainterPath>
#include <QWidget>

// Diagonal stripes rising to the right at 45°, spacing apart, covering a
// whole rectangle (callers clip them). No stripes for a spacing of 0 or less.
namespace Hatch {
QPainterPath path(const QRectF &rect, qreal spacing);
}

// An 18 px capsule track with a tinted, hatched fill for a fraction (clamped
// to 0…1; the fill is never narrower than a circle as high as the bar). A
// screen reader reads it as a label named by what it measures.
class HatchedBar : public QWidget, public PaintedFigure
{
    Q_OBJECT
public:
    static constexpr qreal kHeight = 18;

    HatchedBar(double fraction, const QColor &color, QWidget *parent = nullptr);

    void setFraction(double fraction);
    double fraction() const { return m_fraction; }

    static qreal fillWidth(double fraction, qreal width, qreal height);
    static void paint(QPainter &painter, const QRectF &rect, double fraction, const QColor &color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_fraction;
    QColor m_color;
};
