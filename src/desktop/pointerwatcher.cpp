/*
 * Reads the cursor position on a timer and emits moved() only when it differs from the last one
 * seen. The fast and resting flags together choose the interval, so a change to either is followed
 * by applyInterval(). A still pointer starts the rest in poll(); movement or wake() ends it.
 */
#include "desktop/pointerwatcher.h"

#include <QCursor>
#include <QGuiApplication>

PointerWatcher::PointerWatcher(QObject *parent)
    : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kSlowIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &PointerWatcher::poll);
}

void PointerWatcher::start()
{
    // Offscreen there is no pointer to follow: polling would only burn time.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    m_started = true;
    m_timer.start();
}

void PointerWatcher::stop()
{
    m_started = false;
    m_timer.stop();
}

void PointerWatcher::setSleepsWhenStill(bool sleeps)
{
    m_sleepsWhenStill = sleeps;
    // Without this a rest already begun would keep its slower interval until the next movement or
    // wake().
    if (!sleeps && m_resting) {
        m_resting = false;
        applyInterval();
    }
}

void PointerWatcher::wake()
{
    if (!m_started || !m_resting)
        return;
    m_resting = false;
    applyInterval();
    // Polls now instead of waiting out the interval; if the position turns out unchanged, this
    // same poll may start the rest again.
    poll();
}

void PointerWatcher::applyInterval()
{
    // Resting gives 66 ms when fast and 1000 ms otherwise; awake gives 16 ms and 66 ms.
    if (m_resting)
        m_timer.setInterval(m_fast ? kSlowIntervalMs : kRestIntervalMs);
    else
        m_timer.setInterval(m_fast ? kFastIntervalMs : kSlowIntervalMs);
}

void PointerWatcher::setFast(bool fast)
{
    if (m_fast == fast)
        return;
    m_fast = fast;
    applyInterval();
}

void PointerWatcher::poll()
{
    ++m_polls;
    const QPoint position = QCursor::pos();
    if (position == m_last) {
        if (m_sleepsWhenStill && !m_resting) {
            m_resting = true;
            applyInterval();
        }
        return;
    }
    if (m_resting) { // moved without a device event
        m_resting = false;
        applyInterval();
    }
    m_last = position;
    emit moved(position);
}
