// The route scan over a big ~/.claude/settings.json that keeps changing: the
// GUI thread's longest busy stretch while the file is rewritten every 10 s
// (as every Connect or Disconnect rewrites it) and the store scans the
// agents' configuration places every 2 s (the app does every 30 s; more
// often here, so that every change is read). The file is read and parsed off
// the GUI thread: every stretch must stay under a frame budget.
//
//   tarnwick-bench-routes [megabytes] [--seconds N] [--in-place]     (defaults: 42, 35)
//
// --in-place makes the same scans on the GUI thread itself (RouteScanner::scan
// called there, as the store once did), for comparison: what running it on a
// worker saves.

#include "benchhome.h"
#include "bigsettings.h"
#include "busystretches.h"

#include "services/routescanner.h"
#include "store/appstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {
constexpr double kStallBudgetMs = 50;
constexpr int kChangeEveryMs = 10000;
constexpr int kScanEveryMs = 2000;

// The big settings file, declaring `servers` MCP servers.
QByteArray settingsWithServers(int megabytes, int servers)
{
    QByteArray head = "  \"mcpServers\": {\n";
    for (int n = 0; n < servers; ++n)
        head += "    \"server-" + QByteArray::number(n) + "\": {\"command\": \"npx\"}" + (n + 1 < servers ? ",\n" : "\n");
    return bigSettings(megabytes, head + "  },\n");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}
} // namespace

int main(int argc, char **argv)
{
    const BenchHome home;
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool inPlace = args.removeAll(QStringLiteral("--in-place")) > 0;
    int seconds = 35;
    if (const qsizetype at = args.indexOf(QStringLiteral("--seconds")); at > 0 && at + 1 < args.size()) {
        seconds = std::max(1, args.at(at + 1).toInt());
        args.remove(at, 2);
    }
    const int megabytes = args.size() > 1 ? std::max(1, args[1].toInt()) : 42;

    QDir().mkpath(home.path() + "/.claude");
    const QString settings = home.path() + "/.claude/settings.json";
    if (!writeFile(settings, settingsWithServers(megabytes, 1)))
        return 1;
    std::printf("tarnwick-bench-routes: ~/.claude/settings.json of %.1f MB, changed every %d s, scanned every %d s "
                "%s, for %d s\n",
                double(QFileInfo(settings).size()) / (1 << 20), kChangeEveryMs / 1000, kScanEveryMs / 1000,
                inPlace ? "on the GUI thread (--in-place)" : "by the store", seconds);

    AppStoreEnvironment environment = AppStoreEnvironment::system();
    environment.scanProcesses = [] { return ProcessScan(); };
    AppStore store(environment);
    QList<AgentRoutes> scannedInPlace;
    const auto claudeServers = [&] {
        for (const AgentRoutes &routes : inPlace ? scannedInPlace : store.routes()) {
            if (routes.agent == AgentKind::claude)
                return routes.mcpCount;
        }
        return qint64(-1);
    };

    // The rewrites run on a thread of their own: writing 42 MB is the
    // editor's work, not the app's.
    std::atomic<int> servers = 1;
    std::atomic<bool> writing = false;
    std::thread writer;
    QTimer change;
    change.setInterval(kChangeEveryMs);
    QObject::connect(&change, &QTimer::timeout, [&] {
        if (writing.exchange(true))
            return;
        if (writer.joinable())
            writer.join();
        writer = std::thread([&, next = servers + 1] {
            if (writeFile(settings, settingsWithServers(megabytes, next)))
                servers = next;
            writing = false;
        });
    });
    int applied = 0; // results that changed the routes
    QObject::connect(&store, &AppStore::routesChanged, [&] { ++applied; });
    QTimer scan;
    scan.setInterval(kScanEveryMs);
    const auto scanNow = [&] {
        if (inPlace) {
            QList<AgentRoutes> found = RouteScanner::scan();
            applied += found != scannedInPlace;
            scannedInPlace = std::move(found);
        } else {
            store.refreshRoutes();
        }
    };
    QObject::connect(&scan, &QTimer::timeout, scanNow);

    BusyStretches busy;
    QElapsedTimer wall;
    wall.start();
    busy.start();
    scanNow();
    change.start();
    scan.start();
    BusyStretches::runWhile([&] { return wall.elapsed() < seconds * 1000; });
    change.stop();
    scan.stop();
    BusyStretches::runWhile([&] { return writing.load(); });
    if (writer.joinable())
        writer.join();
    // The last change is read by the next scan.
    scanNow();
    QElapsedTimer settle;
    settle.start();
    BusyStretches::runWhile([&] { return claudeServers() != servers && settle.elapsed() < 60000; });
    // The loop sleeps once more, which ends the last stretch (a timer wakes it).
    QTimer::singleShot(20, [] {});
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    busy.stop();

    const bool within = busy.longest() <= kStallBudgetMs;
    const bool current = claudeServers() == servers;
    std::printf("route results applied %d times; the last change (%d servers) %s\n", applied, servers.load(),
                current ? "was read" : "was NOT read");
    std::printf("longest GUI stall %8.2f ms over %zu stretches   %s\n", busy.longest(), busy.stretches().size(),
                within ? "ok" : "OVER");
    std::printf("budget: every GUI stall <= %.0f ms: %s\n", kStallBudgetMs, within ? "met" : "NOT met");
    return within && current ? 0 : 1;
}
