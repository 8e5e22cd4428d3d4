#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

class QPainter;

// The "working" badge: a 10 px dot with a ring that grows from half to full
// size and fades, every 1.4 s. The ring runs only while the dot is shown.
//
// Every frame wakes the program and sends a frame to the display, which costs
// far more than painting the dot, so the ring is drawn anew only when it has
// moved by a visible step. The cycle is cut into kSteps equal steps (70 ms,
// the ticks of the motion clock, on which the notch's dots step too);
// frames fall on even steps, as far apart as a step of about a pixel allows:
// close together while the ring moves fast, sparser as it slows (seven a
// cycle). Once it has faded below sight one frame clears it, and
// none follows until the next cycle. The shared clock steps every shown dot;
// dots start their cycles on even steps, so dots made at different moments
// keep their own phase yet share their frames, and each frame repaints the
// dots alone: the card under them is not drawn again, nor its shadow.
class PulsingDot : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 1400;
    static constexpr int kSteps = 20;
    static constexpr int kSize = 22;

    explicit PulsingDot(const QColor &color, QWidget *parent = nullptr);
    ~PulsingDot() override;
    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    bool pulsing() const { return m_pulsing; }
    // The step of its cycle the dot is at (0 … kSteps - 1); it keeps its place while hidden.
    int cycleStep() const;
    // Where the ring drawn now is in its cycle (0…1, eased).
    qreal phase() const;

    // The steps of a cycle at which the ring is drawn anew, ascending from 0;
    // at the last one the ring has faded below sight and is cleared.
    static const QList<int> &frameSteps();
    // The ring's eased progress at a step of the cycle, as drawn there.
    static qreal phaseAtStep(int step);
    // Whether the ring is drawn at all at a step (not after it was cleared).
    static bool ringShownAt(int step);
    // Ring scale and opacity at a phase of the cycle (0…1).
    static qreal ringScale(qreal phase);
    static qreal ringOpacity(qreal phase);
    // Paints the badge as it shows at a step of its cycle into a kSize square.
    static void paintAt(QPainter &painter, const QColor &color, int step);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    friend class PulseClock;
    void setPulsing(bool pulsing);
    // On the shared clock's steps: the step of the last frame at or before
    // `step`, and the step of the next frame after it.
    qint64 frameAtOrBefore(qint64 step) const;
    qint64 frameAfter(qint64 step) const;

    QColor m_color;
    bool m_pulsing = false;
    qint64 m_startStep = 0; // on the shared clock, where the current cycle count began (even)
    int m_pausedStep = 0; // the step of its cycle the dot was at when hidden
    qint64 m_shownFrame = -1; // on the shared clock, the frame last asked for
};
