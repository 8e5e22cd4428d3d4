#pragma once

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <vector>

// The GUI thread's busy stretches while it is recording: from the event loop
// waking up to it going back to sleep. Each is one frame's work (a timer
// tick of a motion and the paint it causes); the longest is the longest frame.
class BusyStretches : public QObject
{
public:
    BusyStretches()
    {
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] {
            if (m_recording && !m_busy) {
                m_busy = true;
                m_since.start();
            }
        });
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (m_recording && m_busy) {
                m_busy = false;
                m_stretches.push_back(double(m_since.nsecsElapsed()) / 1e6);
            }
        });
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

private:
    QElapsedTimer m_since;
    std::vector<double> m_stretches;
    bool m_recording = false;
    bool m_busy = false;
};
