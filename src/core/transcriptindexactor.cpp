#include "core/transcriptindexactor.h"

TranscriptIndexActor::TranscriptIndexActor(const QString &home, const QString &dataDir, Clock clock)
    : m_index(std::make_unique<TranscriptIndex>(home, dataDir, std::move(clock)))
    , m_worker(new QObject)
{
    m_index->setSaveDeferred(true);
    m_thread.setObjectName(QStringLiteral("tarnwick.index"));
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

TranscriptIndexActor::~TranscriptIndexActor()
{
    m_thread.quit();
    m_thread.wait();
    delete m_worker;
}

template<class Result>
void TranscriptIndexActor::post(QObject *context, std::function<Result()> work, std::function<void(Result)> done)
{
    QPointer<QObject> receiver(context);
    QMetaObject::invokeMethod(
        m_worker,
        [this, receiver, work = std::move(work), done = std::move(done)] {
            Result result = work();
            if (receiver)
                QMetaObject::invokeMethod(
                    receiver.data(), [done, result = std::move(result)] { done(result); }, Qt::QueuedConnection);
            m_index->saveCacheIfNeeded();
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
    post<QList<ChatEntry>>(
        context, [this, path, agent] { return m_index->transcript(path, agent); }, std::move(done));
}
