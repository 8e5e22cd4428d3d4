#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// The "working" badge: a 10 px dot with a ring that grows from half to full
// size and fades, every 1.4 s. The ring runs only while the dot is shown.
class PulsingDot : public QWidget
{
    Q_OBJECT
public:
    explicit PulsingDot(const QColor &color, QWidget *parent = nullptr);
    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    bool pulsing() const;
    // Ring scale and opacity at a phase of the cycle (0…1).
    static qreal ringScale(qreal phase);
    static qreal ringOpacity(qreal phase);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    QVariantAnimation *m_pulse;
};
