#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <vector>

// The GUI thread's busy stretches while it is recording: from the event loop
// waking up to it going back to sleep. Each is one frame's work (a timer
// tick of a motion and the paint it causes); the longest is the longest frame.
// The loop says when it goes to sleep, but not when it wakes: it says it is
// awake only after the timers that woke it have run. A stretch therefore
// starts at the first event handed to any object after the loop slept (all
// pass the application's event filters), or at the loop's own word, whichever
// comes first.
class BusyStretches : public QObject
{
public:
    BusyStretches()
    {
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, &BusyStretches::woke);
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (m_recording && m_busy) {
                m_busy = false;
                m_stretches.push_back(double(m_since.nsecsElapsed()) / 1e6);
            }
        });
        QCoreApplication::instance()->installEventFilter(this);
    }

    void start()
    {
        m_stretches.clear();
        m_busy = false;
        m_recording = true;
    }
    void stop() { m_recording = false; }
    const std::vector<double> &stretches() const { return m_stretches; }
    double longest(size_t skipFirst = 0) const
    {
        double most = 0;
        for (size_t i = skipFirst; i < m_stretches.size(); ++i)
            most = std::max(most, m_stretches[i]);
        return most;
    }

    // Runs the event loop while busy() holds, sleeping between events as the
    // application's own loop does, so each frame is one stretch. (Processing
    // events with a time limit never sleeps: it would make one endless
    // stretch that never ends.) A tick every 20 ms sees a state reached
    // without an event of its own.
    template <typename Predicate>
    static void runWhile(Predicate busy)
    {
        QTimer tick;
        tick.start(20);
        while (busy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

protected:
    bool eventFilter(QObject *, QEvent *) override
    {
        woke();
        return false;
    }

private:
    void woke()
    {
        if (m_recording && !m_busy) {
            m_busy = true;
            m_since.start();
        }
    }

    QElapsedTimer m_since;
    std::vector<double> m_stretches;
    bool m_recording = false;
    bool m_busy = false;
};
