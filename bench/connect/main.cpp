// "Connect hooks" over a big ~/.claude/settings.json: the GUI thread's
// longest busy stretch while the store starts (the look at out-of-date
// hooks and at whether ours are in), while the settings card connects and
// disconnects, and at the store's next periodic look at the file. Every
// stretch must stay under a frame budget: the file is read, merged and
// written off the GUI thread.
//
//   tarnwick-bench-connect [megabytes] [--no-periodic]     (default: 42)
//
// The periodic look comes with the store's 30-second timer, so a full run
// takes about 40 s; --no-periodic leaves that phase out.

#include "benchhome.h"
#include "bigsettings.h"
#include "busystretches.h"
#include "silentdesktop.h"

#include "dashboard/settings/settingspage.h"
#include "services/hookinstaller.h"
#include "services/storage.h"
#include "store/appstore.h"
#include "theme/styledbutton.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {
constexpr double kStallBudgetMs = 50;
constexpr int kPeriodicLookMs = 30000;

StyledButton *findButton(QWidget &page, const QString &text)
{
    for (StyledButton *candidate : page.findChildren<StyledButton *>()) {
        if (candidate->text() == text && candidate->isVisible())
            return candidate;
    }
    return nullptr;
}

// The page's button once it shows (the page refreshes on the next turn of
// the event loop after a change).
StyledButton *button(QWidget &page, const QString &text)
{
    QElapsedTimer waited;
    waited.start();
    BusyStretches::runWhile([&] { return !findButton(page, text) && waited.elapsed() < 10000; });
    StyledButton *found = findButton(page, text);
    if (!found) {
        std::printf("no \"%s\" button\n", qPrintable(text));
        std::exit(1);
    }
    return found;
}

struct Phase
{
    const char *name;
    double longestMs;
    double wallMs;
};
} // namespace

int main(int argc, char **argv)
{
    const BenchHome home;
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool periodic = !args.removeAll(QStringLiteral("--no-periodic"));
    const int megabytes = args.size() > 1 ? std::max(1, args[1].toInt()) : 42;

    QDir().mkpath(home.path() + "/.claude");
    {
        QFile file(HookInstaller::settingsPath());
        if (!file.open(QIODevice::WriteOnly) || file.write(bigSettings(megabytes)) < 0)
            return 1;
    }
    {
        // A free port for the listener, kept in the store's settings.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        AppSettings settings;
        settings.hookPort = probe.serverPort();
        Storage::save(settings, QStringLiteral("settings.json"));
    }
    std::printf("tarnwick-bench-connect: ~/.claude/settings.json of %.1f MB\n",
                double(QFileInfo(HookInstaller::settingsPath()).size()) / (1 << 20));

    AppStoreEnvironment environment = AppStoreEnvironment::system();
    environment.scanRoutes = [] { return QList<AgentRoutes>(); };
    environment.scanProcesses = [] { return ProcessScan(); };
    BusyStretches busy;
    QList<Phase> phases;
    QElapsedTimer wall;
    const auto record = [&](const char *name, const std::function<void()> &begin, const std::function<bool()> &running) {
        wall.start();
        busy.start();
        bool begun = false;
        // From the event loop, as a click comes: the step's own work counts as a stretch.
        QTimer::singleShot(0, [&] {
            begin();
            begun = true;
        });
        BusyStretches::runWhile([&] { return !begun || running(); });
        // The loop sleeps once more, which ends the last stretch.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        busy.stop();
        phases.append({name, busy.longest(), double(wall.nsecsElapsed()) / 1e6});
    };

    std::unique_ptr<AppStore> store;
    bool firstLook = false;
    record(
        "store made and started (first looks at the file)",
        [&] {
            store = std::make_unique<AppStore>(environment);
            QObject::connect(store.get(), &AppStore::hooksInstalledChanged, [&] { firstLook = true; });
            store->start();
        },
        [&] {
            // The install watch answers "not installed" without a change: give it a moment's grace once idle.
            return store->hookOperation() != HookOperation::none || (!firstLook && wall.elapsed() < 5000);
        });
    if (!store->hookServerRunning()) {
        BusyStretches::runWhile([&] { return !store->hookServerRunning() && wall.elapsed() < 10000; });
        if (!store->hookServerRunning()) {
            std::puts("the hook listener did not start");
            return 1;
        }
    }

    SilentDesktop desktop;
    SettingsPage page(*store, desktop);
    page.resize(1200, 1400);
    page.show();
    QCoreApplication::processEvents();

    record(
        "\"Connect hooks\" clicked, until connected",
        [button = button(page, QStringLiteral("Connect hooks"))] { button->click(); },
        [&] { return !store->hooksInstalled() || store->hookOperation() != HookOperation::none; });
    if (!HookInstaller::isInstalled()) {
        std::puts("the hooks were not written");
        return 1;
    }
    record(
        "\"Reinstall\" clicked, until done",
        [button = button(page, QStringLiteral("Reinstall"))] { button->click(); },
        [&] { return store->hookOperation() != HookOperation::none; });
    if (periodic) {
        record(
            "the store's periodic look at the file (30 s timer)",
            [] {},
            [&] { return wall.elapsed() < kPeriodicLookMs + 2000; });
    }
    record(
        "\"Disconnect\" clicked, until disconnected",
        [button = button(page, QStringLiteral("Disconnect"))] { button->click(); },
        [&] { return store->hooksInstalled() || store->hookOperation() != HookOperation::none; });

    bool ok = true;
    for (const Phase &phase : std::as_const(phases)) {
        const bool within = phase.longestMs <= kStallBudgetMs;
        ok = ok && within;
        std::printf("%-52s longest GUI stall %8.2f ms   (phase %8.0f ms)   %s\n", phase.name, phase.longestMs,
                    phase.wallMs, within ? "ok" : "OVER");
    }
    std::printf("budget: every GUI stall <= %.0f ms: %s\n", kStallBudgetMs, ok ? "met" : "NOT met");
    return ok ? 0 : 1;
}
