#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>

// Writes one of the data folder's files off the GUI thread. Saves that come
// while a write runs are folded into one: only the newest content is written
// next. Each write replaces the file in one step (Storage::writeBytes); its
// outcome comes back on the writer's own thread through `written`. Pending
// content is written before the writer goes, so nothing saved is lost.
class SavedFileWriter : public QObject
{
public:
    // Whether the file now holds the content; why not, in the system's words.
    using Written = std::function<void(bool saved, const QString &reason)>;
    // Makes the file's bytes on the writing thread: a null array writes nothing.
    using Encode = std::function<QByteArray()>;

    SavedFileWriter(const QString &fileName, Written written, QObject *parent = nullptr);
    ~SavedFileWriter() override;

    void save(Encode encode);
    // Waits until every save made so far is on disk (quitting).
    void flush();

private:
    void drain();

    const QString m_fileName;
    Written m_written;
    QMutex m_mutex;
    Encode m_pending;   // guarded by m_mutex
    bool m_busy = false; // guarded by m_mutex: a drain runs or is queued
    QThreadPool m_pool;
};
