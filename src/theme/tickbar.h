#pragma once

#include "theme/paintedparts.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QWidget>

#include <optional>

class SpringAnimation;

// A progress bar of separate capsule ticks that grow and light from the
// leading end when first shown. With a gradient every tick takes a colour
// by its position and the ticks from the marker on are faded. The bar is
// 22 px high; the widget adds 4 px above and below for the marker. A screen
// reader reads it as a label named by what it measures.
class TickBar : public QWidget, public PaintedFigure
{
    Q_OBJECT
public:
    struct Params {
        double progress = 0;
        QColor color;
        int ticks = 0;
        std::optional<QList<QColor>> gradient;
        std::optional<double> marker;
        bool operator==(const Params &) const = default;
    };
    struct Tick {
        QRectF rect;
        QColor color;
        bool tall = false;
    };

    static constexpr qreal kBarHeight = 22;
    static constexpr qreal kOverhang = 4;

    TickBar(double progress, const QColor &color, int ticks, std::optional<QList<QColor>> gradient = std::nullopt,
            std::optional<double> marker = std::nullopt, QWidget *parent = nullptr);

    const Params &params() const { return m_params; }
    void setParams(const Params &params);
    // 0 until the appear animation has run, then 1.
    double shown() const { return m_shown; }

    // Geometry and colours for a bar of the given width whose top edge is at y 0.
    static QList<Tick> layoutTicks(const Params &params, qreal width, double shown, bool onHero);
    static QColor fill(const Params &params, int index, double t, double shown, bool onHero);
    static std::optional<QRectF> markerRect(const Params &params, qreal width);
    // Paints the bar with its top edge at barRect.top() (the marker overhangs it).
    static void paint(QPainter &painter, const QRectF &barRect, const Params &params, double shown, bool onHero);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Params m_params;
    double m_shown = 0;
    bool m_appeared = false;
    SpringAnimation *m_appear = nullptr;
};
