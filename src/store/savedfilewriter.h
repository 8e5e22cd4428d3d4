#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <utility>

// Writes the data folder's saved files off the GUI thread, one file at a time
// on one thread. Saves of a file that come before its write begins are folded
// into one: only the newest content is written. Each write replaces the file
// in one step (Storage::writeBytes); its outcome comes back on the writer's own
// thread through `written`. A write that fails (a full disk) is kept and tried
// again with the next save, every few seconds while it fails, and when the
// writer is flushed; a newer save of the file takes its place. Pending content
// is written before the writer goes, so nothing saved is lost. Quitting closes
// the writer, which then names what it could not write.
class SavedFileWriter : public QObject
{
public:
    // Whether the file now holds the content; why not, in the system's words.
    using Written = std::function<void(const QString &fileName, bool saved, const QString &reason)>;
    // Makes the file's bytes on the writing thread: a null array writes nothing
    // and reports nothing.
    using Encode = std::function<QByteArray()>;
    // Puts the bytes in the data folder's file; false, with why, when it could not.
    using Write = std::function<bool(const QByteArray &bytes, const QString &fileName, QString *reason)>;

    static constexpr int kRetryMs = 5000;
    // How long flush() waits for the writes, the last try of a failed one included.
    static constexpr int kFlushLimitMs = 10000;

    explicit SavedFileWriter(Written written, QObject *parent = nullptr, Write write = {});
    ~SavedFileWriter() override;

    void save(const QString &fileName, Encode encode);
    // Waits until every save made so far is written, trying each failed one
    // once more, for at most kFlushLimitMs (quitting).
    void flush();
    // Whether a failed write waits for its next try.
    bool hasFailed();

    // A file whose newest content is not in it, and why.
    struct Unwritten
    {
        QString fileName;
        QString reason;
        bool operator==(const Unwritten &) const = default;
    };
    // Quitting: flushes, stops trying again and ends the writing thread;
    // returns the files whose newest content could not be written (a write
    // that still fails, or one that did not end within kFlushLimitMs). A save
    // made afterwards is written at once on the caller's thread. *ended tells
    // whether the writing thread has ended.
    QList<Unwritten> close(bool *ended = nullptr);
    void setRetryInterval(int ms) { m_retry.setInterval(ms); }

private:
    // Puts the failed writes back in line (m_mutex held) and starts a drain.
    void retryLocked();
    void startLocked();
    void drain();
    void followFailures();

    Written m_written;
    Write m_write;
    QMutex m_mutex;
    // Files waiting for their write, in the order of their first save since
    // the last write; guarded by m_mutex.
    QList<std::pair<QString, Encode>> m_pending;
    // Written bytes that did not reach their file, per file, and why; guarded by m_mutex.
    QList<std::pair<QString, QByteArray>> m_failed;
    QHash<QString, QString> m_failedReasons;
    bool m_busy = false; // guarded by m_mutex: a drain runs or is queued
    bool m_closed = false;
    QString m_writing; // guarded by m_mutex: the file being written
    QTimer m_retry;      // runs while a write has failed
    QThreadPool m_pool;
};
