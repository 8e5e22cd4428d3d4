// Start-up of the application as a user starts it: from main() to the tray
// item being in place and the event loop turning, then how long the GUI
// thread is held while the first index refresh runs.
//
// Usage: tarnwick-bench-startup [--watch SECONDS]
// HOME, XDG_DATA_HOME and XDG_CONFIG_HOME decide what it reads: point them at a
// generated history (bench/make-history.py) with or without an index cache.
// The single-instance lock and socket go to a temporary runtime folder, and
// "launchedBefore" is taken as set, so no dashboard window is opened.

#include "app/appdelegate.h"
#include "app/singleinstance.h"
#include "app/statusitem.h"
#include "platform/userdefaults.h"
#include "store/appstore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QElapsedTimer sinceMain;
    sinceMain.start();

    QApplication app(argc, argv);
    double watchSeconds = 5;
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf("--watch"); at > 0 && at + 1 < args.size())
        watchSeconds = args.at(at + 1).toDouble();

    QTemporaryDir runtime;
    SingleInstance instance(runtime.path());
    if (!instance.becomePrimary()) {
        std::fprintf(stderr, "could not take the instance lock\n");
        return 1;
    }
    UserDefaults defaults({QStringLiteral("bench"), QStringLiteral("-launchedBefore"), QStringLiteral("true")});
    AppStore &store = AppStore::shared();
    AppDelegate delegate(store, defaults, instance);
    delegate.applicationDidFinishLaunching();
    const qint64 trayPlacedMs = sinceMain.elapsed();

    // The first turn of the event loop: the app now answers the user.
    qint64 firstTurnMs = -1;
    QTimer::singleShot(0, [&] { firstTurnMs = sinceMain.elapsed(); });

    // The longest gap between ticks of a 5 ms timer shows how long the GUI
    // thread was held while the index, hook listener and process scan started.
    qint64 longestStallMs = 0;
    qint64 lastTick = sinceMain.elapsed();
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = sinceMain.elapsed();
        longestStallMs = std::max(longestStallMs, now - lastTick - 5);
        lastTick = now;
    });
    probe.start();

    qint64 firstSnapshotMs = -1;
    QObject::connect(&store, &AppStore::lastIndexedChanged, [&] {
        if (firstSnapshotMs < 0)
            firstSnapshotMs = sinceMain.elapsed();
    });

    QTimer::singleShot(int(watchSeconds * 1000), &app, &QCoreApplication::quit);
    app.exec();

    std::printf("tray placed after main(): %lld ms (tray available: %s)\n", trayPlacedMs,
                StatusItem::trayAvailable() ? "yes" : "no");
    std::printf("first event-loop turn: %lld ms\n", firstTurnMs);
    std::printf("first index snapshot applied: %lld ms\n", firstSnapshotMs);
    std::printf("sessions: %lld, usage buckets: %lld\n", qint64(store.sessions().size()), qint64(store.buckets().size()));
    std::printf("longest GUI-thread stall in %.0f s: %lld ms\n", watchSeconds, longestStallMs);
    return 0;
}
