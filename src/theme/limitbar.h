#pragma once

#include <QColor>
#include <QWidget>

// The thin gauge of a rate-limit window: a faint white capsule track, 5 px
// high and as wide as it is given, and over it from the leading end a capsule
// of the fill colour covering a share of it (0.02 … 1). The notch's usage tab
// and the desktop usage widget draw their gauges with it.
class LimitBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 5;

    LimitBar(double fill, const QColor &color, QWidget *parent = nullptr);

    double fill() const { return m_fill; }
    QColor color() const { return m_color; }
    // Repaints only when something changed.
    void set(double fill, const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_fill;
    QColor m_color;
};
