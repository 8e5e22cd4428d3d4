// Idle cost of a started store: CPU time spent while nothing changes.
//
// Usage: tarnwick-bench-idle HOME [--seconds 60]
// HOME is a generated history (bench/make-history.py HOME --files 2000). The
// data and config folders are temporary, so the real ones are never touched.
// The store starts as the application starts it (hook listener, first index,
// process scans, all four timers); the measurement begins once the first index
// refresh has ended and the start-up has settled.

#include "core/appsettings.h"
#include "services/storage.h"
#include "store/appstore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void runFor(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s HOME [--seconds 60]\n", argv[0]);
        return 2;
    }
    double seconds = 60;
    if (const qsizetype at = args.indexOf("--seconds"); at > 0 && at + 1 < args.size())
        seconds = args.at(at + 1).toDouble();

    QTemporaryDir scratch;
    qputenv("HOME", args.at(1).toUtf8());
    qputenv("XDG_DATA_HOME", (scratch.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (scratch.path() + "/config").toUtf8());

    AppSettings settings;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        settings.hookPort = probe.serverPort();
    }
    Storage::save(settings, "settings.json");

    AppStoreEnvironment environment = AppStoreEnvironment::system();
    AppStore store(environment);
    QElapsedTimer startup;
    startup.start();
    const double cpuBeforeStart = cpuSeconds();
    store.start();
    while (store.indexing())
        runFor(0.05);
    const double startupWall = startup.elapsed() / 1000.0;
    const double startupCpu = cpuSeconds() - cpuBeforeStart;
    runFor(5); // let the first process scan and timers settle

    const qint64 ticksBefore = store.tickCount();
    const qint64 versionBefore = store.transcriptVersion();
    const double before = cpuSeconds();
    runFor(seconds);
    const double idleCpu = cpuSeconds() - before;

    std::printf("transcripts indexed: %lld\n", static_cast<long long>(store.summaries().size()));
    std::printf("sessions: %lld\n", static_cast<long long>(store.sessions().size()));
    std::printf("start-up: %.2f s wall, %.2f s CPU (first index)\n", startupWall, startupCpu);
    std::printf("idle window: %.0f s, %lld ticks, %lld snapshots applied\n", seconds,
                static_cast<long long>(store.tickCount() - ticksBefore),
                static_cast<long long>(store.transcriptVersion() - versionBefore));
    std::printf("idle CPU: %.3f s (%.2f%% of one core)\n", idleCpu, 100.0 * idleCpu / seconds);

    // What each periodic job costs on its own, to see where idle time goes.
    constexpr int rounds = 20;
    double mark = cpuSeconds();
    for (int i = 0; i < rounds; ++i)
        store.rebuildSessions();
    std::printf("per rebuild: %.2f ms CPU\n", 1000 * (cpuSeconds() - mark) / rounds);
    mark = cpuSeconds();
    for (int i = 0; i < rounds; ++i)
        environment.scanProcesses();
    std::printf("per process scan: %.2f ms CPU\n", 1000 * (cpuSeconds() - mark) / rounds);
    mark = cpuSeconds();
    for (int i = 0; i < rounds; ++i) {
        bool done = false;
        store.refreshIndex(false, [&] { done = true; });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    std::printf("per unchanged index refresh: %.2f ms CPU\n", 1000 * (cpuSeconds() - mark) / rounds);
    return 0;
}
