#pragma once

#include "core/transcriptindex.h"

#include <QObject>
#include <QThread>

class QTimer;

#include <functional>
#include <memory>
#include <optional>

// Runs a TranscriptIndex on a worker thread of its own. Requests run there one
// at a time, in the order they were made; each result comes back as a queued
// call on the thread of the given context object, and is dropped when that
// object is gone by then. Nothing here blocks the caller.
//
// The cache is written on the worker, after a refresh's result has been handed
// back, once it is due (TranscriptIndex::secondsUntilSaveDue). Destroying the
// actor finishes the request that is running, drops those still waiting and
// writes what is unsaved.
class TranscriptIndexActor
{
public:
    explicit TranscriptIndexActor(const QString &home = QDir::homePath(),
                                  const QString &dataDir = TranscriptIndex::defaultDataDir(),
                                  Clock clock = systemClock(), TranscriptFiles files = TranscriptFiles::system());
    ~TranscriptIndexActor();
    TranscriptIndexActor(const TranscriptIndexActor &) = delete;
    TranscriptIndexActor &operator=(const TranscriptIndexActor &) = delete;

    // done gets the snapshot, or no value when nothing changed (see TranscriptIndex::refresh).
    void requestRefresh(bool force, QObject *context, std::function<void(std::optional<IndexSnapshot>)> done);
    // done gets the conversation of the transcript at path (see TranscriptIndex::transcript).
    void requestTranscript(const QString &path, AgentKind agent, QObject *context,
                           std::function<void(QList<ChatEntry>)> done);
    // done gets the newest entries of that conversation (see TranscriptIndex::transcriptTail).
    void requestTranscriptTail(const QString &path, AgentKind agent, qsizetype wanted, QObject *context,
                               std::function<void(ChatReader::Tail)> done);

    // Writes the cache now if anything is unsaved, after the requests already
    // made; blocks until then. For quitting; never call it from a result handler
    // that runs on the worker.
    void saveNow();
    // Quitting: lets the request that runs finish, drops those still waiting,
    // ends the worker thread and writes what is unsaved. Requests made
    // afterwards are never answered. Waits at most timeoutMs (-1: as long as
    // it takes); false when the request still runs (a read stuck on a hung
    // mount), and then nothing is written.
    bool stop(int timeoutMs = -1);

private:
    void saveWhenDue();
    template<class Result>
    void post(QObject *context, std::function<Result()> work, std::function<void(Result)> done);

    std::unique_ptr<TranscriptIndex> m_index;
    QThread m_thread;
    QObject *m_worker;
    QTimer *m_saveTimer; // lives on the worker
    bool m_stopped = false;
};
