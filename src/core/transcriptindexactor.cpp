/*
 * Hands work to a TranscriptIndex that only the worker thread uses while it runs. Each request
 * goes through post(), which queues the work on m_worker, delivers the result and then lets
 * saveWhenDue() write the cache or set m_saveTimer for later. Once stop() has ended the thread,
 * the index is used directly from the calling thread.
 */
#include "core/transcriptindexactor.h"

#include "core/replyto.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <cmath>
#include <utility>

TranscriptIndexActor::TranscriptIndexActor(const QString &home, const QString &dataDir, Clock clock,
                                           TranscriptFiles files)
    : m_index(std::make_unique<TranscriptIndex>(home, dataDir, std::move(clock)))
    , m_worker(new QObject)
    , m_saveTimer(new QTimer(m_worker))
{
    // The index is set up before the thread starts, so this needs no lock.
    m_index->setTranscriptFiles(std::move(files));
    m_index->setSaveDeferred(true);
    m_saveTimer->setSingleShot(true);
    QObject::connect(m_saveTimer, &QTimer::timeout, m_worker, [this] { saveWhenDue(); });
    // Stopped on the worker's own thread as it ends: the worker is deleted
    // from another thread, where an active timer cannot be stopped.
    QObject::connect(&m_thread, &QThread::finished, m_saveTimer, &QTimer::stop, Qt::DirectConnection);
    m_thread.setObjectName(QStringLiteral("tarnwick.index"));
    // Takes the timer along as the worker's child; a QTimer must be started on the thread it lives
    // in.
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

TranscriptIndexActor::~TranscriptIndexActor()
{
    stop();
    delete m_worker;
}

bool TranscriptIndexActor::stop(int timeoutMs)
{
    if (m_stopped)
        return true;
    m_thread.quit();
    // On a timeout the index is left alone and m_stopped stays false, so a later call, such as the
    // destructor's, waits again.
    if (!m_thread.wait(timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs)))
        return false;
    m_stopped = true;
    // The worker has stopped: what is still unsaved is written here.
    m_index->saveCacheIfNeeded();
    return true;
}

void TranscriptIndexActor::saveNow()
{
    // With the worker's event loop ended, a blocking queued call would never return, so the write
    // happens on this thread.
    if (m_stopped) {
        m_index->saveCacheIfNeeded();
        return;
    }
    QMetaObject::invokeMethod(
        m_worker, [this] { m_index->saveCacheIfNeeded(); }, Qt::BlockingQueuedConnection);
}

void TranscriptIndexActor::saveWhenDue()
{
    m_index->saveCacheIfDue();
    // Asked after the save attempt, so a failed write gives its retry time. Rounding up turns
    // 2.0005 s into 2001 ms, so the timer is not set too short.
    const std::optional<double> wait = m_index->secondsUntilSaveDue();
    // Looked at again at least every minute, so a clock that jumps cannot
    // put the save off for long.
    if (wait)
        m_saveTimer->start(int(std::ceil(std::min(*wait, 60.0) * 1000)));
    else
        m_saveTimer->stop();
}

template<class Result>
void TranscriptIndexActor::post(QObject *context, std::function<Result()> work, std::function<void(Result)> done)
{
    auto reply = std::make_shared<ReplyTo<Result>>(context, std::move(done));
    QMetaObject::invokeMethod(
        m_worker,
        [this, reply, work = std::move(work)] {
            // Delivered before any cache write, so a slow disk does not hold the result back.
            reply->deliver(work());
            saveWhenDue();
        },
        Qt::QueuedConnection);
}

void TranscriptIndexActor::requestRefresh(bool force, QObject *context,
                                          std::function<void(std::optional<IndexSnapshot>)> done)
{
    post<std::optional<IndexSnapshot>>(
        context, [this, force] { return m_index->refresh(force); }, std::move(done));
}

void TranscriptIndexActor::requestTranscript(const QString &path, AgentKind agent, QObject *context,
                                             std::function<void(QList<ChatEntry>)> done)
{
    // path and agent are captured by value because the work runs after this call may have
    // returned.
    post<QList<ChatEntry>>(
        context, [this, path, agent] { return m_index->transcript(path, agent); }, std::move(done));
}

void TranscriptIndexActor::requestTranscriptTail(const QString &path, AgentKind agent, qsizetype wanted,
                                                 QObject *context, std::function<void(ChatReader::Tail)> done)
{
    post<ChatReader::Tail>(
        context, [this, path, agent, wanted] { return m_index->transcriptTail(path, agent, wanted); },
        std::move(done));
}
