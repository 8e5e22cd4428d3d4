// Measures the transcript index over $HOME with the data folder of
// $XDG_DATA_HOME: cold refresh, warm restart, no-change refresh, one appended
// line, peak memory. Make a synthetic home with bench/make-history.py. The
// appended lines go to a transcript the benchmark creates in a project folder
// of its own and removes at the end; no other transcript is written to.
//
// Usage: tarnwick-bench-index [--threads N] [--check-serial] [--warm-only]
//   --threads N       threads reading files inside one refresh (default: all cores)
//   --check-serial    also index serially and check the two tables are identical
//   --warm-only       keep the cache of an earlier run and start with the warm
//                     restart, so it is measured in a fresh process as at login

#include "core/indexcache.h"
#include "core/transcriptindex.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

double millisecondsOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// CPU time of the whole process (every thread), in milliseconds.
double cpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A transcript of the benchmark's own in a project folder of its own, so the
// appended lines never land in a transcript of the user's. Removed by the destructor.
class OwnTranscript
{
public:
    OwnTranscript()
    {
        const QDir projects(QDir::homePath() + QStringLiteral("/.claude/projects"));
        const QString folder = QStringLiteral("tarnwick-bench-") + QUuid::createUuid().toString(QUuid::Id128);
        if (!projects.mkpath(folder))
            return;
        m_folder = projects.filePath(folder);
        m_path = m_folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces)
            + QStringLiteral(".jsonl");
        QFile file(m_path);
        if (!file.open(QIODevice::NewOnly | QIODevice::WriteOnly))
            m_path.clear();
    }
    ~OwnTranscript()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
        if (!m_folder.isEmpty())
            QDir().rmdir(m_folder);
    }
    OwnTranscript(const OwnTranscript &) = delete;
    OwnTranscript &operator=(const OwnTranscript &) = delete;

    const QString &path() const { return m_path; }

private:
    QString m_folder;
    QString m_path;
};

QByteArray assistantLine()
{
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    return QStringLiteral(R"({"type":"assistant","sessionId":"bench","timestamp":"%1","requestId":"req_%2",)"
                          R"("message":{"id":"msg_%2","model":"claude-sonnet-4-5","content":[{"type":"text",)"
                          R"("text":"appended"}],"usage":{"input_tokens":10,"output_tokens":20}}})"
                          "\n")
        .arg(now, QUuid::createUuid().toString(QUuid::Id128))
        .toUtf8();
}

void measureCold(int threads, bool checkSerial)
{
    const QString dataDir = TranscriptIndex::defaultDataDir();
    QFile::remove(dataDir + QLatin1Char('/') + IndexCache::fileName());

    TranscriptIndex cold;
    cold.setSaveDeferred(true);
    if (threads > 0)
        cold.setReadThreads(threads);
    std::optional<IndexSnapshot> snapshot;
    const double coldMs = millisecondsOf([&] { snapshot = cold.refresh(true); });
    const double cpuBeforeSave = cpuMilliseconds();
    const double coldSaveMs = millisecondsOf([&] { cold.saveCacheIfNeeded(); });
    const double coldSaveCpuMs = cpuMilliseconds() - cpuBeforeSave;
    qint64 bytes = 0;
    for (const auto &[path, state] : cold.files())
        bytes += state.offset;

    std::printf("files: %zu\n", cold.files().size());
    std::printf("lines: %lld\n", static_cast<long long>(cold.linesRead()));
    std::printf("bytes: %lld\n", static_cast<long long>(bytes));
    std::printf("cold refresh: %.1f ms (%.0f MB/s, %d reading threads)\n", coldMs, bytes / 1e6 / (coldMs / 1e3),
                threads > 0 ? threads : QThread::idealThreadCount());
    std::printf("cold cache save: %.1f ms, %.1f ms CPU (%lld bytes)\n", coldSaveMs, coldSaveCpuMs,
                static_cast<long long>(QFile(cold.cachePath()).size()));

    if (checkSerial) {
        TranscriptIndex serial(QDir::homePath(), dataDir + QStringLiteral("/serial-check"));
        serial.setReadThreads(1);
        serial.setSaveDeferred(true);
        const double serialMs = millisecondsOf([&] { serial.refresh(true); });
        bool same = serial.files().size() == cold.files().size();
        for (auto a = serial.files().begin(), b = cold.files().begin(); same && a != serial.files().end(); ++a, ++b)
            same = a->first == b->first
                && IndexCache::encodeMember(a->first, a->second) == IndexCache::encodeMember(b->first, b->second);
        std::printf("serial refresh: %.1f ms (%.0f MB/s), tables %s\n", serialMs, bytes / 1e6 / (serialMs / 1e3),
                    same ? "identical" : "DIFFER");
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    int threads = 0;
    if (const qsizetype at = args.indexOf(QStringLiteral("--threads")); at >= 0 && at + 1 < args.size())
        threads = args[at + 1].toInt();
    const bool checkSerial = args.contains(QStringLiteral("--check-serial"));
    const bool warmOnly = args.contains(QStringLiteral("--warm-only"));
    std::optional<IndexSnapshot> snapshot;
    if (!warmOnly)
        measureCold(threads, checkSerial);

    TranscriptIndex warm;
    warm.setSaveDeferred(true);
    if (threads > 0)
        warm.setReadThreads(threads);
    const double warmMs = millisecondsOf([&] { snapshot = warm.refresh(false); });
    std::printf("warm restart: %.1f ms (%lld summaries, %lld buckets)\n", warmMs,
                static_cast<long long>(snapshot ? snapshot->summaries.size() : 0),
                static_cast<long long>(snapshot ? snapshot->buckets.size() : 0));

    QList<double> idle;
    for (int i = 0; i < 15; ++i)
        idle.append(millisecondsOf([&] { snapshot = warm.refresh(false); }));
    std::printf("no-change refresh: %.2f ms (median of %lld)%s\n", median(idle), static_cast<long long>(idle.size()),
                snapshot ? " UNEXPECTED SNAPSHOT" : "");

    const OwnTranscript target;
    if (!target.path().isEmpty()) {
        warm.refresh(false); // takes in the new, empty transcript
        warm.saveCacheIfNeeded();
    }
    QList<double> appendRefresh, appendSave;
    for (int i = 0; i < 7 && !target.path().isEmpty(); ++i) {
        QFile file(target.path());
        if (!file.open(QIODevice::Append))
            break;
        file.write(assistantLine());
        file.close();
        appendRefresh.append(millisecondsOf([&] { snapshot = warm.refresh(false); }));
        appendSave.append(millisecondsOf([&] { warm.saveCacheIfNeeded(); }));
    }
    if (!appendRefresh.isEmpty()) {
        std::printf("one appended line: %.2f ms refresh + %.2f ms cache save off that path (median of %lld)\n",
                    median(appendRefresh), median(appendSave), static_cast<long long>(appendRefresh.size()));
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak RSS: %.1f MB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
