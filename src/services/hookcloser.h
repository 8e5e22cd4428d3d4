#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

// Closes refused connections on a thread of its own.
//
// A refused client may still be sending its request when its answer goes out,
// and closing a connection with unread bytes resets it: a client that writes
// its whole request before it reads would then see the reset instead of the
// answer. So an answered connection lingers: its write side is shut at once
// (the answer ends in an orderly close), what the client still sends is read
// and dropped until it closes its end, drainLimit bytes have come or the
// linger time has passed, and only then is it closed. A connection owed no
// answer is closed at once.
//
// Closing a connection with unread bytes resets it, and over loopback the
// kernel then frees what the other end still had queued to send (megabytes
// for a stranger sending a big body) in the context of the close; done here,
// that no longer holds up the listener's thread. The thread starts with the
// first descriptor.
class HookCloser
{
public:
    // Descriptors handed over and not yet taken up by the thread at most;
    // past that take() and linger() decline.
    static constexpr std::size_t maxWaiting = 64;
    // Connections lingering at once at most; past that the one that has
    // lingered longest is closed.
    static constexpr std::size_t maxLingering = 64;
    // What a lingering connection may still send: a head and a body of the
    // size clients send without asking first (curl asks before a larger one).
    static constexpr std::size_t drainLimit = (1u << 20) + (16u << 10);
    static constexpr std::chrono::milliseconds defaultLinger{5000};

    explicit HookCloser(std::chrono::milliseconds linger = defaultLinger);
    // Closes whatever still waits or lingers, at once, and ends the thread.
    ~HookCloser();
    HookCloser(const HookCloser &) = delete;
    HookCloser &operator=(const HookCloser &) = delete;

    // Takes the descriptor of a connection owed nothing to close it; false,
    // leaving it to the caller, when maxWaiting descriptors wait already.
    bool take(int descriptor);
    // Takes the descriptor of a connection whose answer has been sent, shuts
    // its write side and lets it linger (see above); false, with the write
    // side shut, when maxWaiting descriptors wait already.
    bool linger(int descriptor);

private:
    struct Handed
    {
        int descriptor;
        bool linger;
    };
    struct Lingering
    {
        int descriptor;
        std::chrono::steady_clock::time_point until;
        std::size_t drained = 0;
    };

    bool hand(Handed handed);
    void run();
    // Reads what has come and drops it; true when the connection is done with.
    static bool drain(Lingering &connection);

    const std::chrono::milliseconds m_linger;
    int m_wake = -1; // an eventfd that wakes the thread
    std::mutex m_mutex;
    std::vector<Handed> m_waiting;
    bool m_stopping = false;
    std::thread m_thread;
};
