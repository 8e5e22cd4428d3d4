#pragma once

#include <QObject>
#include <QPoint>
#include <QTimer>

// Follows the pointer across the whole screen by asking for its position,
// often while it matters (fast) and seldom otherwise, and reports only real
// movement. Told of movement by another source (setSleepsWhenStill), it asks
// only once a second while the pointer stands still far away and at its full
// rate again on wake(), so an idle desktop costs next to nothing. While it
// matters (fast) a still pointer is still asked for at the slow rate: a
// pointer moved without a device event (a warp, a remote desktop, a tablet)
// is seen in time there, and far away by the once-a-second check. Under the
// offscreen platform it never starts.
class PointerWatcher : public QObject
{
    Q_OBJECT
public:
    static constexpr int kFastIntervalMs = 16;  // about 60 Hz
    static constexpr int kSlowIntervalMs = 66;  // about 15 Hz
    static constexpr int kRestIntervalMs = 1000; // standing still far away, told of movement

    explicit PointerWatcher(QObject *parent = nullptr);

    void start();
    void stop();
    bool isActive() const { return m_timer.isActive(); }
    void setFast(bool fast);
    // Poll at the rest rate once the pointer stands still; wake() ends the rest.
    void setSleepsWhenStill(bool sleeps);
    // The pointer moved: poll at once and at the full rate until it rests.
    void wake();
    int polls() const { return m_polls; }

signals:
    void moved(QPoint globalPos);

private:
    void poll();
    void applyInterval();

    QTimer m_timer;
    QPoint m_last{-1, -1};
    bool m_started = false;
    bool m_sleepsWhenStill = false;
    bool m_resting = false;
    bool m_fast = false;
    int m_polls = 0;
};
