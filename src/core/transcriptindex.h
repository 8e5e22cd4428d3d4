#pragma once

#include "core/agentkind.h"
#include "core/chatentry.h"
#include "core/chatreader.h"
#include "core/date.h"
#include "core/indexcache.h"
#include "core/indexlister.h"
#include "core/indexsnapshot.h"

#include <QDir>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QThreadPool;

// The digest of every Claude Code and Codex transcript under the home folder,
// kept up to date by reading each appended line once.
//
// Transcripts: ~/.claude/projects (Claude Code) and ~/.codex/sessions and
// ~/.codex/archived_sessions (Codex), *.jsonl searched recursively, hidden
// names skipped, files last modified more than 400 days ago ignored. Each file
// is read on from where the previous read stopped, up to its last line feed;
// the read positions and everything learned survive restarts in index-v3.json
// in the data folder.
//
// This class is synchronous and not thread-safe: use it from one thread at a
// time (TranscriptIndexActor runs it on a worker thread of its own). Inside one
// refresh, independent files may be read in parallel on a private thread pool;
// the result is the same as a serial read.
class TranscriptIndex
{
public:
    // home: the folder the transcript folders are found in; dataDir: where
    // index-v3.json lives; clock: "now" for the 400-day window and for usage
    // lines without a usable time (called from the reading threads).
    explicit TranscriptIndex(const QString &home = QDir::homePath(), const QString &dataDir = defaultDataDir(),
                             Clock clock = systemClock());
    ~TranscriptIndex();
    TranscriptIndex(const TranscriptIndex &) = delete;
    TranscriptIndex &operator=(const TranscriptIndex &) = delete;

    // $XDG_DATA_HOME/Tarnwick (~/.local/share/Tarnwick when unset).
    static QString defaultDataDir();

    // Looks at every transcript, reads what was appended and returns a snapshot;
    // nothing (no value) when nothing changed on disk, unless force is set or
    // this is the first refresh. The cache file is loaded by the first call and
    // written after every refresh that changed something (see setSaveDeferred).
    // While the folder watches are healthy and none fired, a refresh without
    // force looks at nothing, but at least once a minute it walks anyway.
    std::optional<IndexSnapshot> refresh(bool force);

    // When deferred, refresh() only notes that the cache needs writing, and
    // saveCacheIfDue() or saveCacheIfNeeded() writes it.
    void setSaveDeferred(bool deferred) { m_saveDeferred = deferred; }
    // Writes the cache when a refresh changed something since the last save.
    // False when a needed write failed; a failed write is tried again once
    // saveRetrySeconds have passed, so a full disk is not rewritten every refresh.
    bool saveCacheIfNeeded();
    static constexpr double saveRetrySeconds = 60;

    // While transcripts keep changing, a deferred save waits until the index
    // has been quiet for saveQuietSeconds, but no longer than
    // saveAtMostEverySeconds after the first change it carries. A cache lost
    // before its save costs only reading again what was appended since the
    // last one: the saved read positions stay exact.
    static constexpr double saveQuietSeconds = 5;
    static constexpr double saveAtMostEverySeconds = 30;
    // Seconds until the pending save is due (0: now); no value when nothing
    // needs saving.
    std::optional<double> secondsUntilSaveDue() const;
    // saveCacheIfNeeded() once the pending save is due; true when nothing was due.
    bool saveCacheIfDue();

    // Watches the transcript folders take at most (a smaller system limit);
    // negative: no limit of our own.
    void setWatchLimit(int limit) { m_lister.setWatchLimit(limit); }
    // Every transcript folder was watched at the last walk.
    bool watchesHealthy() const { return m_lister.watchesHealthy(); }
    // Lines read from transcripts since this index was made, empty ones included.
    qint64 linesRead() const { return m_linesRead; }

    // Number of threads reading files inside one refresh; 1 reads serially.
    // Defaults to the number of cores.
    void setReadThreads(int threads);

    // The whole transcript as a conversation; keeps nothing and does not touch
    // the per-file table. AgentKind::claude reads Claude Code rules, any other
    // kind Codex rules. A missing or unreadable file gives an empty list.
    QList<ChatEntry> transcript(const QString &path, AgentKind agent) const;
    // The newest entries of that conversation, read from the file's end (see ChatReader::tail).
    ChatReader::Tail transcriptTail(const QString &path, AgentKind agent, qsizetype wanted) const;
    // Where the chat reads take transcript bytes from (the file system by default).
    void setTranscriptFiles(TranscriptFiles files) { m_transcriptFiles = std::move(files); }

    // The one-line label of a tool call: "$ " and the command for a shell
    // command, else the tool name with the file name, pattern, description or
    // address, else the name alone.
    static QString describeTool(const QString &name, const QJsonObject &input);

    // The trimmed text when it is words the user typed, as the transcript reader
    // tells them apart; none for notices the agent sends in the user's turn.
    static std::optional<QString> userWords(const QString &text);

    // The per-file table, keyed by the transcript's absolute path.
    const FileTable &files() const { return m_files; }
    QString cachePath() const { return m_cache.path(); }

private:
    struct Job;
    QList<IndexLister::Entry> enumerate(double now);
    std::optional<IndexSnapshot> unchanged();
    FileState freshState(const QString &path, AgentKind kind) const;
    void readJobs(QList<Job> &jobs);
    QThreadPool &pool();
    IndexSnapshot snapshot() const;

    QString m_claudeRoot;
    QStringList m_codexRoots;
    Clock m_clock;
    IndexCache m_cache;
    IndexLister m_lister;
    FileTable m_files;
    bool m_dirty = true;
    bool m_loadedCache = false;
    bool m_needsSave = false;
    double m_nextSaveAttempt = 0; // unix seconds
    double m_firstUnsavedChange = 0;
    double m_lastChange = 0;
    qint64 m_linesRead = 0;
    bool m_saveDeferred = false;
    int m_readThreads;
    std::unique_ptr<QThreadPool> m_pool;
    TranscriptFiles m_transcriptFiles = TranscriptFiles::system();
};
