/*
 * Each scan passes from request() through start() to the pool thread and comes back by a queued
 * call to finished(); the flags have no lock, so callers must stay on this object's thread.
 */
#include "store/scanline.h"

#include <utility>

ScanLine::ScanLine(const QString &name, QObject *parent)
    : QObject(parent)
{
    m_pool.setMaxThreadCount(1);
    m_pool.setObjectName(name);
}

ScanLine::~ScanLine()
{
    stop(-1);
}

void ScanLine::request(Work work)
{
    if (m_stopped || !work)
        return;
    if (m_running) {
        // Replaces any earlier follow-up: with A running, asking for B and then C leaves only C to
        // run.
        m_again = std::move(work);
        return;
    }
    start(std::move(work));
}

void ScanLine::start(Work work)
{
    m_running = true;
    m_pool.start([this, work = std::move(work)] {
        Apply apply = work();
        // Delivered on this object's thread; stop() and the destructor wait
        // for this task before the object can go.
        QMetaObject::invokeMethod(this, [this, apply = std::move(apply)] { finished(apply); }, Qt::QueuedConnection);
    });
}

void ScanLine::finished(const Apply &apply)
{
    m_running = false;
    if (m_stopped)
        return;
    if (apply)
        apply();
    // The exchange empties m_again first, so a follow-up is started once.
    if (Work again = std::exchange(m_again, Work()))
        start(std::move(again));
}

bool ScanLine::stop(int timeoutMs)
{
    m_stopped = true;
    m_again = {};
    return m_pool.waitForDone(timeoutMs);
}
