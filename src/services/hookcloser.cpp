#include "services/hookcloser.h"

#include <pthread.h>
#include <unistd.h>

HookCloser::~HookCloser()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

bool HookCloser::take(int descriptor)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_waiting.size() >= maxWaiting)
            return false;
        m_waiting.push_back(descriptor);
        if (!m_thread.joinable())
            m_thread = std::thread(&HookCloser::run, this);
    }
    m_wake.notify_one();
    return true;
}

void HookCloser::run()
{
    pthread_setname_np(pthread_self(), "tarnwick.close");
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
        if (m_waiting.empty())
            return;
        std::vector<int> closing;
        closing.swap(m_waiting);
        lock.unlock();
        for (int descriptor : closing)
            ::close(descriptor);
        lock.lock();
    }
}
