/*
 * Queues file contents under a mutex and writes them from one pool thread. save() files an encoder
 * under its file name and startLocked() starts drain(), which takes entries until none is left and
 * posts each outcome back to this object's thread. Failed bytes wait in m_failed until
 * retryLocked() queues them again, on the next save, the timer or a flush. After close(), save()
 * writes directly on the caller's thread.
 */
#include "store/savedfilewriter.h"

#include "services/storage.h"

#include <QDeadlineTimer>

#include <algorithm>

namespace {
template<class List>
auto findFile(List &list, const QString &fileName)
{
    return std::find_if(list.begin(), list.end(), [&fileName](const auto &entry) { return entry.first == fileName; });
}
} // namespace

SavedFileWriter::SavedFileWriter(Written written, QObject *parent, Write write)
    : QObject(parent)
    , m_written(std::move(written))
    , m_write(write ? std::move(write) : Write([](const QByteArray &bytes, const QString &fileName, QString *reason) {
        return Storage::writeBytes(bytes, fileName, reason);
    }))
{
    m_pool.setMaxThreadCount(1);
    m_pool.setObjectName(QStringLiteral("tarnwick.save"));
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        const QMutexLocker lock(&m_mutex);
        retryLocked();
    });
}

SavedFileWriter::~SavedFileWriter()
{
    // Waits without a limit, unlike flush(), because drain() uses this object's members.
    m_pool.waitForDone();
}

void SavedFileWriter::save(const QString &fileName, Encode encode)
{
    QMutexLocker lock(&m_mutex);
    if (m_closed) {
        // Released first, so that the callback may call hasFailed() or save() without locking the
        // mutex twice.
        lock.unlock();
        const QByteArray bytes = encode();
        if (bytes.isNull())
            return;
        QString reason;
        const bool saved = m_write(bytes, fileName, &reason);
        if (m_written)
            m_written(fileName, saved, reason);
        return;
    }
    // The newest content replaces a failed write of the file; the failed
    // writes of the other files are tried again with it.
    if (const auto failed = findFile(m_failed, fileName); failed != m_failed.end())
        m_failed.erase(failed);
    // A waiting file keeps its place and only its encoder changes: saving a, b and a again writes
    // the newest a, then b.
    if (const auto waiting = findFile(m_pending, fileName); waiting != m_pending.end())
        waiting->second = std::move(encode);
    else
        m_pending.append({fileName, std::move(encode)});
    retryLocked();
}

void SavedFileWriter::retryLocked()
{
    for (auto &[fileName, bytes] : m_failed) {
        // A file that already waits has newer content, so its failed bytes are dropped by the
        // clear below. The others are wrapped as encoders that return the kept bytes.
        if (findFile(m_pending, fileName) == m_pending.end())
            m_pending.append({fileName, [bytes = bytes] { return bytes; }});
    }
    m_failed.clear();
    startLocked();
}

void SavedFileWriter::startLocked()
{
    if (m_busy || m_pending.isEmpty())
        return; // the running drain takes it next
    // Set under the lock before the task starts, so a second save cannot queue a second drain.
    m_busy = true;
    m_pool.start([this] { drain(); });
}

void SavedFileWriter::flush()
{
    // One deadline spans both waits: if the first takes 7 of the 10 seconds, the last try gets 3.
    const QDeadlineTimer limit(kFlushLimitMs);
    m_pool.waitForDone(int(limit.remainingTime()));
    {
        const QMutexLocker lock(&m_mutex);
        if (m_failed.isEmpty())
            return;
        retryLocked(); // a last try
    }
    // A negative timeout would wait for ever, hence the floor of 0.
    m_pool.waitForDone(int(std::max<qint64>(limit.remainingTime(), 0)));
}

QList<SavedFileWriter::Unwritten> SavedFileWriter::close(bool *ended)
{
    flush();
    m_retry.stop();
    QList<Unwritten> unwritten;
    {
        const QMutexLocker lock(&m_mutex);
        m_closed = true;
        for (const auto &failed : std::as_const(m_failed))
            unwritten.append({failed.first, m_failedReasons.value(failed.first)});
        // A write that has not ended, and those waiting behind it.
        if (!m_writing.isEmpty())
            unwritten.append({m_writing, QStringLiteral("the write did not end in time")});
        for (const auto &pending : std::as_const(m_pending))
            unwritten.append({pending.first, QStringLiteral("the write did not end in time")});
    }
    // A zero timeout only asks whether the thread is done.
    const bool done = m_pool.waitForDone(0);
    if (ended)
        *ended = done;
    return unwritten;
}

bool SavedFileWriter::hasFailed()
{
    const QMutexLocker lock(&m_mutex);
    return !m_failed.isEmpty();
}

void SavedFileWriter::drain()
{
    for (;;) {
        std::pair<QString, Encode> next;
        {
            const QMutexLocker lock(&m_mutex);
            if (m_pending.isEmpty()) {
                // Cleared under the same lock that saw the list empty. Otherwise a save in between
                // would see a busy writer, start no drain and leave its entry lying.
                m_busy = false;
                return;
            }
            next = m_pending.takeFirst();
            m_writing = next.first;
        }
        // Encoding and writing run without the lock, so save() does not wait for the disk.
        const QByteArray bytes = next.second();
        QString reason;
        const bool saved = !bytes.isNull() && m_write(bytes, next.first, &reason);
        const QMutexLocker lock(&m_mutex);
        m_writing.clear();
        if (bytes.isNull())
            continue;
        if (!saved) {
            // Kept for another try, unless a newer save of the file came meanwhile.
            if (findFile(m_pending, next.first) == m_pending.end()) {
                if (const auto failed = findFile(m_failed, next.first); failed != m_failed.end())
                    failed->second = bytes;
                else
                    m_failed.append({next.first, bytes});
                m_failedReasons.insert(next.first, reason);
            }
        }
        // Dropped unheard when the writer is gone by then.
        QMetaObject::invokeMethod(this, [this, fileName = next.first, saved, reason] {
            // Runs on this object's thread, since a QTimer must be started and stopped on its own
            // thread.
            followFailures();
            if (m_written)
                m_written(fileName, saved, reason);
        }, Qt::QueuedConnection);
    }
}

// Call it without m_mutex held, as hasFailed() locks it. A timer already running is left alone, so
// repeated failures do not postpone the next try.
void SavedFileWriter::followFailures()
{
    if (m_closed) // set and read on this object's thread
        m_retry.stop();
    else if (!hasFailed())
        m_retry.stop();
    else if (!m_retry.isActive())
        m_retry.start();
}
