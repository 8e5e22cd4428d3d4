/*
 * Takes over socket descriptors and closes them on one background thread. Callers queue them under
 * the mutex through hand(), which starts the thread when needed and wakes it through an eventfd.
 * The run loop empties that queue, then polls the eventfd together with the lingering sockets.
 * Only the queue and the stop flag are shared; the list of lingering connections belongs to the
 * thread alone and needs no lock.
 */
#include "services/hookcloser.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

HookCloser::HookCloser(std::chrono::milliseconds linger)
    : m_linger(linger)
    , m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

HookCloser::~HookCloser()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    // The thread polls m_wake, so it must have ended before that is closed.
    if (m_thread.joinable())
        m_thread.join();
    for (const Handed &handed : m_waiting) // never taken up: the thread did not start
        ::close(handed.descriptor);
    if (m_wake >= 0)
        ::close(m_wake);
}

bool HookCloser::take(int descriptor)
{
    return hand({descriptor, false});
}

bool HookCloser::linger(int descriptor)
{
    ::shutdown(descriptor, SHUT_WR);
    return hand({descriptor, true});
}

bool HookCloser::hand(Handed handed)
{
    {
        std::lock_guard lock(m_mutex);
        // Without an eventfd the thread could not be woken, so each descriptor is declined and
        // stays with the caller.
        if (m_waiting.size() >= maxWaiting || m_wake < 0)
            return false;
        m_waiting.push_back(handed);
        if (!m_thread.joinable())
            m_thread = std::thread(&HookCloser::run, this);
    }
    // The eventfd keeps a count, so a wake-up written before the thread reaches poll is not lost.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    return true;
}

bool HookCloser::drain(Lingering &connection)
{
    char chunk[64 * 1024];
    // The limit is 1048576 + 16384 = 1064960 bytes, checked before each read, so the total may
    // pass it by less than one chunk.
    while (connection.drained < drainLimit) {
        const ssize_t n = ::recv(connection.descriptor, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            connection.drained += std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Nothing more for now; otherwise the client has closed its end, or the connection failed.
        return !(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
    }
    return true;
}

void HookCloser::run()
{
    pthread_setname_np(pthread_self(), "tarnwick.close");
    using Clock = std::chrono::steady_clock;
    std::vector<Lingering> lingering; // oldest first
    std::vector<pollfd> watched;
    for (;;) {
        std::vector<Handed> handed;
        bool stopping;
        {
            std::lock_guard lock(m_mutex);
            // Swapped out so that the closes below, which can take long, run without the mutex and
            // do not hold up hand().
            handed.swap(m_waiting);
            stopping = m_stopping;
        }
        for (const Handed &next : handed) {
            if (next.linger && !stopping)
                lingering.push_back({next.descriptor, Clock::now() + m_linger});
            else
                ::close(next.descriptor);
        }
        if (stopping) {
            for (const Lingering &connection : lingering)
                ::close(connection.descriptor);
            return;
        }
        while (lingering.size() > maxLingering) {
            ::close(lingering.front().descriptor);
            lingering.erase(lingering.begin());
        }

        // Entry 0 is the eventfd, so lingering[i] is watched[i + 1]; the list must not change
        // between here and the loop that reads the results.
        watched.assign(1, pollfd{m_wake, POLLIN, 0});
        for (const Lingering &connection : lingering)
            watched.push_back({connection.descriptor, POLLIN, 0});
        int timeoutMs = -1;
        if (!lingering.empty()) {
            const auto soonest = std::min_element(lingering.cbegin(), lingering.cend(),
                                                  [](const Lingering &a, const Lingering &b) { return a.until < b.until; });
            // Rounded up: 0.4 ms left becomes 1 ms. Rounded down it would be 0, and the loop would
            // spin until the deadline.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(soonest->until - Clock::now());
            timeoutMs = int(std::max<std::chrono::milliseconds::rep>(0, left.count()));
        }
        if (::poll(watched.data(), watched.size(), timeoutMs) < 0) {
            for (pollfd &entry : watched) // interrupted: look again
                entry.revents = 0;
        }
        // Reading resets the count; otherwise poll would return at once each time.
        if (watched.front().revents) {
            std::uint64_t count;
            [[maybe_unused]] const ssize_t read = ::read(m_wake, &count, sizeof count);
        }

        const Clock::time_point now = Clock::now();
        std::vector<Lingering> still;
        still.reserve(lingering.size());
        for (std::size_t i = 0; i < lingering.size(); ++i) {
            Lingering &connection = lingering[i];
            // The deadline counts even while data keeps coming, so a slow sender cannot stay
            // beyond its time.
            const bool done = (watched[i + 1].revents && drain(connection)) || now >= connection.until;
            if (done)
                ::close(connection.descriptor);
            else
                still.push_back(connection);
        }
        lingering.swap(still);
    }
}
