/*
 * Keeps one wish per follower and a single-shot timer for the earliest of them. wakeAt() adds or
 * replaces a wish, wake() takes out and calls those that are due, and schedule() sets the timer
 * for what remains.
 */
#include "theme/motionclock.h"

#include <algorithm>
#include <limits>

MotionClock &MotionClock::instance()
{
    static MotionClock *clock = new MotionClock; // lives as long as the process; its timer stops with the last follower
    return *clock;
}

MotionClock::MotionClock()
{
    m_elapsed.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &MotionClock::wake);
}

qint64 MotionClock::now() const
{
    return std::max(m_done, tickAt(m_elapsed.elapsed()));
}

void MotionClock::wakeAt(const QObject *follower, qint64 tick, std::function<void(qint64)> due)
{
    m_wakes.insert(follower, Wake{tick, std::move(due)});
    schedule();
}

void MotionClock::cancel(const QObject *follower)
{
    if (m_wakes.remove(follower) && m_wakes.isEmpty())
        m_timer.stop();
}

void MotionClock::wake()
{
    ++m_wakeCount;
    // The earliest wish counts as reached even if the timer fires a little early: at 139 ms
    // tickAt() says 1, yet a wish for tick 2 is served.
    qint64 earliest = std::numeric_limits<qint64>::max();
    for (const Wake &wake : std::as_const(m_wakes))
        earliest = std::min(earliest, wake.tick);
    // A late timer serves the tick it was set for and any that passed meanwhile.
    m_done = std::max({m_done, tickAt(m_elapsed.elapsed()), earliest == std::numeric_limits<qint64>::max() ? 0 : earliest});
    // Due wishes leave the hash before any call is made, since a call to wakeAt() or cancel()
    // would change the hash during the walk.
    QList<std::pair<const QObject *, std::function<void(qint64)>>> due;
    for (auto it = m_wakes.begin(); it != m_wakes.end();) {
        if (it->tick <= m_done) {
            due.append({it.key(), std::move(it->due)});
            it = m_wakes.erase(it);
        } else {
            ++it;
        }
    }
    // A follower may ask again from its call.
    for (auto &[follower, call] : due)
        call(m_done);
    schedule();
}

void MotionClock::schedule()
{
    if (m_wakes.isEmpty()) {
        m_timer.stop();
        return;
    }
    qint64 earliest = std::numeric_limits<qint64>::max();
    for (const Wake &wake : std::as_const(m_wakes))
        earliest = std::min(earliest, wake.tick);
    // Tick 3 falls at 210 ms, so at 150 ms the wait is 60; a tick already past waits 0.
    const qint64 wait = std::max<qint64>(0, earliest * kTickMs - m_elapsed.elapsed());
    m_timer.start(int(std::min<qint64>(wait, std::numeric_limits<int>::max())));
}
