#pragma once

#include <QColor>
#include <QWidget>

// The "working" badge: a 10 px dot with a ring that grows from half to full
// size and fades, every 1.4 s. The ring runs only while the dot is shown.
// Every shown dot is stepped by one shared clock at a modest frame rate, so
// several dots repaint together, and each repaint covers the dot alone: the
// card under it is not drawn again, nor its shadow.
class PulsingDot : public QWidget
{
    Q_OBJECT
public:
    // One step of the ring, and a whole cycle. Every step wakes the program
    // and sends a frame to the display, which costs far more than painting
    // the dot: 12.5 steps a second keep the slow, soft ring smooth (its
    // radius moves at most about half a pixel a step) at a fifth of a
    // display's rate.
    static constexpr int kFrameMs = 80;
    static constexpr int kPeriodMs = 1400;

    explicit PulsingDot(const QColor &color, QWidget *parent = nullptr);
    ~PulsingDot() override;
    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    bool pulsing() const { return m_pulsing; }
    // Where the ring is in its cycle (0…1); it keeps its place while hidden.
    qreal phase() const;
    // Ring scale and opacity at a phase of the cycle (0…1).
    static qreal ringScale(qreal phase);
    static qreal ringOpacity(qreal phase);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    friend class PulseClock;
    void setPulsing(bool pulsing);

    QColor m_color;
    bool m_pulsing = false;
    qint64 m_startedMs = 0; // on the shared clock, when the current cycle count began
    qint64 m_pausedAtMs = 0; // how far into its cycles the dot was when hidden
};
