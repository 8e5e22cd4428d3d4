#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

// Closes refused connections on a thread of its own. Closing a connection
// with unread bytes resets it, and over loopback the kernel then frees what
// the other end still had queued to send (megabytes for a stranger sending a
// big body) in the context of the close; done here, that no longer holds up
// the listener's thread. The thread starts with the first descriptor.
class HookCloser
{
public:
    // Descriptors waiting for the thread at most; past that take() declines.
    static constexpr std::size_t maxWaiting = 64;

    HookCloser() = default;
    // Closes whatever still waits and ends the thread.
    ~HookCloser();
    HookCloser(const HookCloser &) = delete;
    HookCloser &operator=(const HookCloser &) = delete;

    // Takes the descriptor to close it; false, leaving it to the caller, when
    // maxWaiting descriptors wait already.
    bool take(int descriptor);

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<int> m_waiting;
    bool m_stopping = false;
    std::thread m_thread;
};
