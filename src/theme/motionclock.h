#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <functional>

// The one clock of the motion that runs while agents work (the notch's
// activity dots, the working badge's pulse): one timer on a grid of kTickMs
// ticks that wakes the program at the earliest tick some follower asked for
// and calls every follower due by then. Motions that step on the same ticks
// thus repaint in the same wake, in every window, instead of each waking
// the program on its own. The timer runs only while a follower waits.
class MotionClock : public QObject
{
public:
    static constexpr int kTickMs = 70;

    static MotionClock &instance();

    // Ticks since the clock began; never less than the last tick whose
    // followers were called.
    qint64 now() const;
    // Calls due(tick) at tick (at the next wake when the tick has passed),
    // in place of the follower's earlier wish; once.
    void wakeAt(const QObject *follower, qint64 tick, std::function<void(qint64)> due);
    void cancel(const QObject *follower);
    bool waits(const QObject *follower) const { return m_wakes.contains(follower); }
    // The tick the last wake served (what its followers drew).
    qint64 servedTick() const { return m_done; }
    // Wakes taken so far (one per timer shot, however many followers it served).
    qint64 wakeCount() const { return m_wakeCount; }

private:
    MotionClock();
    void wake();
    void schedule();
    static qint64 tickAt(qint64 ms) { return ms / kTickMs; }

    struct Wake {
        qint64 tick;
        std::function<void(qint64)> due;
    };
    QElapsedTimer m_elapsed;
    QTimer m_timer;
    QHash<const QObject *, Wake> m_wakes;
    qint64 m_done = 0; // the last tick whose followers were called
    qint64 m_wakeCount = 0;
};
