/*
 * Keeps a table of per-transcript states and turns it into snapshots. refresh() drives the rest:
 * it lists the transcript folders, compares sizes and times with m_files, has readJobs() read new
 * and changed files, puts the results back and drops entries no longer listed. The first call also
 * fills the table from the cache, before any comparison. The times and flags that refresh() sets
 * on a change decide when the cache is written. Chat reads go to ChatReader and leave all this
 * state alone.
 */
#include "core/transcriptindex.h"

#include "core/chatreader.h"
#include "core/claudereader.h"
#include "core/indexfilereader.h"
#include "core/indextoollabel.h"
#include "core/parallelfor.h"

#include <QFile>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <numeric>
#include <thread>

namespace {

constexpr double windowSeconds = 400.0 * 86400.0;
// Below this many unread bytes one thread reads faster than several start.
constexpr qint64 parallelFrom = qint64(4) << 20;

} // namespace

// One file to read; its state is moved out of m_files or made fresh, and refresh() puts it back
// afterwards.
struct TranscriptIndex::Job
{
    QString path;
    FileState state;
    qint64 lines = 0;
};

TranscriptIndex::TranscriptIndex(const QString &home, const QString &dataDir, Clock clock)
    : m_clock(clock ? std::move(clock) : systemClock())
    , m_cache(dataDir)
    , m_readThreads(qMax(1, QThread::idealThreadCount()))
{
    // cleanPath() drops a trailing slash, so the roots hold no double slash and freshState() can
    // cut m_claudeRoot off listed paths.
    const QString base = QDir::cleanPath(home);
    m_claudeRoot = base + QStringLiteral("/.claude/projects");
    m_codexRoots = {base + QStringLiteral("/.codex/sessions"), base + QStringLiteral("/.codex/archived_sessions")};
}

// Defined here because unique_ptr needs the full QThreadPool type to delete it, and the header
// only declares that class.
TranscriptIndex::~TranscriptIndex() = default;

QString TranscriptIndex::defaultDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tarnwick");
}

void TranscriptIndex::setReadThreads(int threads)
{
    m_readThreads = qMax(1, threads);
    m_pool.reset();
}

QList<IndexLister::Entry> TranscriptIndex::enumerate(double now)
{
    QList<IndexLister::Root> roots{{m_claudeRoot, AgentKind::claude}};
    for (const QString &root : m_codexRoots)
        roots.append({root, AgentKind::codex});
    return m_lister.list(roots, now);
}

FileState TranscriptIndex::freshState(const QString &path, AgentKind kind) const
{
    FileSummary identity;
    identity.agent = kind;
    identity.path = path;
    if (kind == AgentKind::claude) {
        // Transcripts one or more folders below a project folder belong to subagents.
        QString relative = path;
        relative.remove(m_claudeRoot + QLatin1Char('/'));
        // "project/a.jsonl" gives two pieces, a main session; "project/x/a.jsonl" gives three, a
        // subagent. A name starting with "agent-" marks a subagent at either depth.
        const QStringList pieces = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        identity.isSubagent = pieces.size() >= 3 || path.section(QLatin1Char('/'), -1).startsWith(
                                                        QLatin1String("agent-"));
    }
    return IndexFileReader::freshState(identity);
}

void TranscriptIndex::readJobs(QList<Job> &jobs)
{
    qint64 unread = 0;
    for (const Job &job : jobs)
        unread += qMax<qint64>(0, job.state.size - job.state.offset);
    // Each call has its own job and its own LineContext, so parallel calls need no lock around
    // them.
    const auto readOne = [this](Job &job) {
        LineContext context(m_clock);
        job.lines = IndexFileReader::readNewLines(job.state, job.path, context);
    };
    if (m_readThreads == 1 || jobs.size() < 2 || unread < parallelFrom) {
        for (Job &job : jobs)
            readOne(job);
        return;
    }
    // Largest files first, so no thread is left with a big one at the end.
    QList<qsizetype> order(jobs.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts indexes and leaves the jobs in place: unread sizes of 1, 5 and 3 MB give the order 1,
    // 2, 0.
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return jobs[a].state.size - jobs[a].state.offset > jobs[b].state.size - jobs[b].state.offset;
    });
    parallelFor(&pool(), m_readThreads - 1, order.size(), [&](qsizetype i) { readOne(jobs[order[i]]); });
}

QThreadPool &TranscriptIndex::pool()
{
    if (!m_pool) {
        m_pool = std::make_unique<QThreadPool>();
        m_pool->setMaxThreadCount(qMax(1, m_readThreads - 1));
    }
    return *m_pool;
}

std::optional<IndexSnapshot> TranscriptIndex::refresh(bool force)
{
    const double now = m_clock().unix();
    QList<IndexLister::Entry> listed;
    if (!m_loadedCache) {
        // Set before the load, so a cache that gives nothing is tried once and the table starts
        // empty.
        m_loadedCache = true;
        // On a large history the first listing and the cache's decoding each
        // take tens of milliseconds: they run side by side.
        std::thread lister([&] { listed = enumerate(now); });
        std::optional<FileTable> cached = m_cache.load(&pool(), m_readThreads - 1);
        // The lister thread writes listed until this join, so nothing may read it earlier.
        lister.join();
        if (cached)
            m_files = std::move(*cached);
    } else if (!force && !m_dirty && !m_lister.mayHaveChanged(now)) {
        return unchanged();
    } else {
        listed = enumerate(now);
    }
    const double cutoff = now - windowSeconds;
    bool changed = false;
    QList<Job> jobs;
    // Usually every known file is listed again; only when some are missing is
    // the set of listed paths needed to find them.
    size_t known = 0;
    // A file without attributes or older than the window counts as not listed: it is not read, and
    // an entry it already has is removed below.
    const auto isSeen = [cutoff](const IndexLister::Entry &file) { return file.hasAttributes && file.mtime >= cutoff; };
    for (const IndexLister::Entry &file : listed) {
        if (!isSeen(file))
            continue;
        const auto existing = m_files.find(file.path);
        known += existing != m_files.end();
        if (existing != m_files.end() && existing->second.size == file.size && existing->second.mtime == file.mtime)
            continue;
        Job job{file.path, {}};
        // With a read position of 900, a file now 1200 bytes long is read on from 900. At 800
        // bytes that position lies past the end, so the file starts over from a fresh state.
        if (existing != m_files.end() && file.size >= existing->second.offset)
            job.state = std::move(existing->second);
        else
            job.state = freshState(file.path, file.kind);
        job.state.size = file.size;
        job.state.mtime = file.mtime;
        jobs.append(std::move(job));
    }
    // Taken before new files are inserted: with 10 entries all listed again and 2 new files,
    // comparing afterwards would give 10 < 12 and start a needless search.
    const bool someGone = known < m_files.size();
    readJobs(jobs);
    for (Job &job : jobs) {
        m_linesRead += job.lines;
        m_cache.markChanged(job.path);
        // Needed even when no new line was read, since a known file's state was moved out of the
        // table above.
        m_files.insert_or_assign(job.path, std::move(job.state));
        changed = true;
    }
    if (someGone) {
        QSet<QString> seen;
        for (const IndexLister::Entry &file : listed) {
            if (isSeen(file))
                seen.insert(file.path);
        }
        for (auto it = m_files.begin(); it != m_files.end();) {
            if (seen.contains(it->first)) {
                ++it;
                continue;
            }
            m_cache.markChanged(it->first);
            it = m_files.erase(it);
            changed = true;
        }
    }

    if (changed) {
        m_dirty = false;
        // The first change of an unsaved batch starts the saveAtMostEverySeconds limit; later ones
        // move only m_lastChange.
        if (!m_needsSave)
            m_firstUnsavedChange = now;
        m_needsSave = true;
        m_lastChange = now;
        if (!m_saveDeferred)
            saveCacheIfNeeded();
    } else if (force || m_dirty) {
        // Nothing changed, but a forced or first refresh still returns a snapshot.
        m_dirty = false;
    } else {
        return unchanged();
    }
    return snapshot();
}

std::optional<IndexSnapshot> TranscriptIndex::unchanged()
{
    // Gives a failed write its retry even while no transcript changes.
    if (!m_saveDeferred)
        saveCacheIfNeeded();
    return std::nullopt;
}

bool TranscriptIndex::saveCacheIfNeeded()
{
    if (!m_needsSave)
        return true;
    const double now = m_clock().unix();
    if (now < m_nextSaveAttempt)
        return false;
    m_needsSave = !m_cache.save(m_files, &pool(), m_readThreads - 1);
    m_nextSaveAttempt = m_needsSave ? now + saveRetrySeconds : 0;
    return !m_needsSave;
}

std::optional<double> TranscriptIndex::secondsUntilSaveDue() const
{
    if (!m_needsSave)
        return std::nullopt;
    // With the last change at 100 and the first unsaved one at 80, the save is due at min(105,
    // 110) = 105; with the first at 72, at min(105, 102) = 102.
    const double now = m_clock().unix();
    // A clock that went back makes the save due at once, unless a failed
    // write is waiting for its retry.
    const double due = now < m_lastChange
        ? now
        : std::min(m_lastChange + saveQuietSeconds, m_firstUnsavedChange + saveAtMostEverySeconds);
    return std::max({0.0, due - now, m_nextSaveAttempt - now});
}

bool TranscriptIndex::saveCacheIfDue()
{
    const std::optional<double> wait = secondsUntilSaveDue();
    if (!wait || *wait > 0)
        return true;
    return saveCacheIfNeeded();
}

IndexSnapshot TranscriptIndex::snapshot() const
{
    IndexSnapshot result;
    qsizetype bucketCount = 0;
    for (const auto &[path, state] : m_files)
        bucketCount += state.buckets.size();
    result.buckets.reserve(bucketCount);
    result.summaries.reserve(qsizetype(m_files.size()));
    for (const auto &[path, state] : m_files) {
        for (const UsageBucket &bucket : state.buckets)
            result.buckets.append(bucket);
        // The latest observation among the files wins; on equal times the one met first stays.
        if (state.limits && (!result.codexLimits || state.limits->observedAt > result.codexLimits->observedAt))
            result.codexLimits = state.limits;
        result.summaries.append(state.summary);
        result.summaries.last().fileSize = state.size;
        result.summaries.last().fileTime = state.mtime;
    }
    return result;
}

QList<ChatEntry> TranscriptIndex::transcript(const QString &path, AgentKind agent) const
{
    return ChatReader::read(m_transcriptFiles, path, agent);
}

ChatReader::Tail TranscriptIndex::transcriptTail(const QString &path, AgentKind agent, qsizetype wanted) const
{
    return ChatReader::tail(m_transcriptFiles, path, agent, wanted);
}

QString TranscriptIndex::describeTool(const QString &name, const QJsonObject &input)
{
    return IndexToolLabel::describe(name, ToolInput::from(input));
}

std::optional<QString> TranscriptIndex::userWords(const QString &text)
{
    return ClaudeReader::ownWords(text);
}
