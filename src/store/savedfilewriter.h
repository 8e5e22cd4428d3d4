#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <utility>

// Writes the data folder's saved files off the GUI thread, one file at a time
// on one thread. Saves of a file that come before its write begins are folded
// into one: only the newest content is written. Each write replaces the file
// in one step (Storage::writeBytes); its outcome comes back on the writer's own
// thread through `written`. Pending content is written before the writer goes,
// so nothing saved is lost.
class SavedFileWriter : public QObject
{
public:
    // Whether the file now holds the content; why not, in the system's words.
    using Written = std::function<void(const QString &fileName, bool saved, const QString &reason)>;
    // Makes the file's bytes on the writing thread: a null array writes nothing
    // and reports nothing.
    using Encode = std::function<QByteArray()>;

    explicit SavedFileWriter(Written written, QObject *parent = nullptr);
    ~SavedFileWriter() override;

    void save(const QString &fileName, Encode encode);
    // Waits until every save made so far is on disk (quitting).
    void flush();

private:
    void drain();

    Written m_written;
    QMutex m_mutex;
    // Files waiting for their write, in the order of their first save since
    // the last write; guarded by m_mutex.
    QList<std::pair<QString, Encode>> m_pending;
    bool m_busy = false; // guarded by m_mutex: a drain runs or is queued
    QThreadPool m_pool;
};
