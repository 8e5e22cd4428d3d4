#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

// Carries one result from whichever thread makes it to `done`, which runs on
// the context's thread. Nothing runs when the context is destroyed first, nor
// when the reply is dropped without a result.
//
// The result travels as a queued call tied to a carrier object's destruction:
// Qt drops a queued call safely when its receiver is destroyed first, even
// while another thread sends it, which a QPointer checked on the worker and
// followed by a post could not promise.
template<class Result>
class ReplyTo
{
public:
    ReplyTo(QObject *context, std::function<void(Result)> done)
        : m_result(std::make_shared<std::optional<Result>>())
        , m_carrier(new QObject)
    {
        // Free of any thread, so the worker may destroy it.
        m_carrier->moveToThread(nullptr);
        if (context)
            QObject::connect(
                m_carrier, &QObject::destroyed, context,
                [result = m_result, done = std::move(done)] {
                    if (*result)
                        done(std::move(**result));
                },
                Qt::QueuedConnection);
    }
    ReplyTo(const ReplyTo &) = delete;
    ReplyTo &operator=(const ReplyTo &) = delete;
    ~ReplyTo() { delete m_carrier; }

    // Any thread; at most once.
    void deliver(Result result)
    {
        if (!m_carrier)
            return;
        *m_result = std::move(result);
        delete std::exchange(m_carrier, nullptr);
    }

private:
    std::shared_ptr<std::optional<Result>> m_result;
    QObject *m_carrier;
};

// How many threads of runDetached are still at their work. The exit looks at
// it: while one runs, nothing it may touch may be destroyed, so the process
// then ends without destroying its statics. Never destroyed itself.
inline std::atomic<int> &detachedWorkRunning()
{
    static std::atomic<int> running{0};
    return running;
}

// Runs work on a thread of its own that nobody waits for, so a call that hangs
// (a dead network mount, a bus that never answers) holds neither a shared pool
// nor the application's exit, and hands its result to done on the context's
// thread (see ReplyTo).
template<class Work, class Done>
void runDetached(QObject *context, Work work, Done done)
{
    using Result = std::invoke_result_t<Work &>;
    auto reply = std::make_shared<ReplyTo<Result>>(context, std::function<void(Result)>(std::move(done)));
    ++detachedWorkRunning();
    std::thread([reply = std::move(reply), work = std::move(work)]() mutable {
        reply->deliver(work());
        reply.reset();
        --detachedWorkRunning();
    }).detach();
}
