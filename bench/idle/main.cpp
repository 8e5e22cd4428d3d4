// Idle cost of a started store: CPU time spent while nothing changes.
//
// Usage: tarnwick-bench-idle HOME [--seconds 60] [--notch] [--widgets N]
// HOME is a generated history (bench/make-history.py HOME --files 2000). The
// data and config folders are temporary, so the real ones are never touched.
// The store starts as the application starts it (hook listener, first index,
// process scans, all four timers); the measurement begins once the first index
// refresh has ended and the start-up has settled.
//
// --notch adds the notch panel on the real X11 backend (run it on an X server,
// e.g. under xvfb-run): after the store's idle window, the panel is shown
// collapsed with the pointer still, and a second window of the same length
// measures what polling and the panel add.
//
// --widgets N (also on an X server) then pins N desktop widgets (usage, session
// tasks and live activity in turn) and measures a further window of the same
// length: the CPU they add and how often their bodies were rebuilt and painted;
// then unpins them and measures the store alone once more.

#include "core/appsettings.h"
#include "desktop/pointerwatcher.h"
#include "notch/notchcontroller.h"
#include "services/storage.h"
#include "store/appstore.h"
#include "widgets/widgetmanager.h"
#include "widgets/widgetview.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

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

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

void measureWidgets(AppStore &store, int count, double seconds, double storeIdleCpu)
{
    static const WidgetKind kinds[] = {WidgetKind::usage, WidgetKind::todos, WidgetKind::activity};
    const QList<AgentSession> active = store.activeSessions();
    QList<WidgetSpec> widgets;
    for (int i = 0; i < count; ++i) {
        WidgetSpec spec;
        spec.kind = kinds[i % 3];
        if (spec.kind != WidgetKind::usage && !active.isEmpty())
            spec.sessionId = active.at((i / 3) % active.size()).id;
        widgets.append(spec);
    }
    WidgetManager manager(store);
    store.setOnWidgetsChanged([&manager] { manager.sync(); });
    store.setWidgets(widgets);
    manager.sync();
    runFor(3); // the windows map and paint once

    PaintCounter counter;
    int rendersBefore = 0;
    for (const QUuid &id : manager.openPanels()) {
        WidgetView *view = manager.panel(id)->view();
        rendersBefore += view->renderCount();
        for (QWidget *each : view->findChildren<QWidget *>())
            each->installEventFilter(&counter);
        view->installEventFilter(&counter);
    }
    const qint64 ticksBefore = store.tickCount();
    const double before = cpuSeconds();
    runFor(seconds);
    const double withWidgets = cpuSeconds() - before;
    int renders = -rendersBefore;
    for (const QUuid &id : manager.openPanels())
        renders += manager.panel(id)->view()->renderCount();
    std::printf("with %d pinned widgets (%lld active sessions): %.3f s (%.2f%% of one core)\n",
                int(manager.openPanels().size()), static_cast<long long>(active.size()), withWidgets,
                100.0 * withWidgets / seconds);
    std::printf("in %lld ticks: %d body rebuilds, %d paints\n", static_cast<long long>(store.tickCount() - ticksBefore),
                renders, counter.paints);

    // The store alone once more, to see how far two idle windows differ anyway.
    store.setWidgets({});
    manager.sync();
    runFor(3);
    const double againBefore = cpuSeconds();
    runFor(seconds);
    const double storeAgain = cpuSeconds() - againBefore;
    const double storeMean = (storeIdleCpu + storeAgain) / 2;
    std::printf("store alone again: %.3f s (%.2f%% of one core)\n", storeAgain, 100.0 * storeAgain / seconds);
    std::printf("widgets on top of the store (against the mean of both store windows): %+.3f%% of one core\n",
                100.0 * (withWidgets - storeMean) / seconds);
    store.setOnWidgetsChanged({});
}

} // namespace

int main(int argc, char **argv)
{
    bool withNotch = false;
    int widgetCount = 0;
    for (int i = 1; i < argc; ++i) {
        withNotch = withNotch || std::strcmp(argv[i], "--notch") == 0;
        if (std::strcmp(argv[i], "--widgets") == 0 && i + 1 < argc)
            widgetCount = std::atoi(argv[i + 1]);
    }
    const bool onDisplay = withNotch || widgetCount > 0;
    if (onDisplay)
        qputenv("QT_QPA_PLATFORM", "xcb");
    std::unique_ptr<QCoreApplication> app =
        onDisplay ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    const QStringList args = app->arguments();
    if (args.size() < 2 || args.at(1).startsWith("--")) {
        std::fprintf(stderr, "usage: %s HOME [--seconds 60] [--notch] [--widgets N]\n", argv[0]);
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

    if (withNotch) {
        NotchController notch(store);
        runFor(3); // the panel maps and paints once
        const int pollsBefore = notch.pointerWatcher()->polls();
        const double notchBefore = cpuSeconds();
        runFor(seconds);
        const double withPanel = cpuSeconds() - notchBefore;
        const int polls = notch.pointerWatcher()->polls() - pollsBefore;
        std::printf("with the notch panel (collapsed, pointer still): %.3f s (%.2f%% of one core)\n", withPanel,
                    100.0 * withPanel / seconds);
        std::printf("notch on top of the store: %+.2f%% of one core, %d pointer polls (%.1f Hz)\n",
                    100.0 * (withPanel - idleCpu) / seconds, polls, polls / seconds);
        const double moveStart = cpuSeconds();
        constexpr int pollRounds = 2000;
        for (int i = 0; i < pollRounds; ++i)
            notch.pointerMoved(QPoint(5, 900 + (i % 2)));
        std::printf("per pointer movement far from the tab: %.1f us CPU\n",
                    1e6 * (cpuSeconds() - moveStart) / pollRounds);
    }

    if (widgetCount > 0)
        measureWidgets(store, widgetCount, seconds, idleCpu);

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
