// Usage tab over a heavy year: 200,000 hourly buckets of Claude and Codex with
// four models and 30 projects, and a Codex limit reading. Measures the GUI
// thread from building the tab to its first painted frame, and a filter change
// until the activity card is painted again.
//
// Options: --buckets N (200000), --repeats N (20).

#include "benchphase.h"

#include "core/indexsnapshot.h"
#include "notch/usage/usagetab.h"
#include "store/appstore.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr double kOpenBudgetMs = 15;
constexpr double kFilterBudgetMs = 10;

int option(const QStringList &arguments, const QString &name, int fallback)
{
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toInt() : fallback;
}

// Every hour of the year before now, about 23 buckets an hour.
IndexSnapshot heavyYear(int count, Date now)
{
    const QStringList models{"claude-opus-4-5", "claude-sonnet-4-5", "gpt-5-codex", "gpt-5"};
    IndexSnapshot snapshot;
    snapshot.buckets.reserve(count);
    const double lastHour = std::floor(now.unix() / 3600) * 3600;
    constexpr int hours = 365 * 24;
    for (int i = 0; i < count; ++i) {
        UsageBucket bucket;
        bucket.hour = Date::fromUnix(lastHour - 3600.0 * (i % hours));
        bucket.agent = i % 4 == 3 ? AgentKind::codex : AgentKind::claude;
        bucket.model = models[(i % 4 == 3 ? 2 : 0) + (i / 4) % 2];
        bucket.project = QStringLiteral("project-%1").arg(i % 30);
        bucket.sessionId = QStringLiteral("session-%1").arg(i / 40);
        bucket.input = 1000 + i % 5000;
        bucket.output = 400 + i % 900;
        bucket.cacheRead = 50000 + i % 90000;
        bucket.cacheWrite = 3000 + i % 7000;
        bucket.cost = 0.01 * (i % 150);
        snapshot.buckets.append(bucket);
    }
    RateLimits limits;
    limits.primary = RateWindow{42, 300, now.addSeconds(3600)};
    limits.secondary = RateWindow{17, 10080, now.addSeconds(5 * 86400)};
    limits.observedAt = now;
    snapshot.codexLimits = limits;
    return snapshot;
}

struct Figures {
    double median, worst;
};
Figures figures(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.back()};
}

bool report(const char *phase, const std::vector<double> &times, double budget)
{
    const Figures f = figures(times);
    const bool ok = f.median <= budget;
    std::printf("  %-34s median %7.3f ms   worst %7.3f ms   budget %5.1f ms   %s\n", phase, f.median, f.worst, budget,
                ok ? "ok" : "OVER");
    return ok;
}

} // namespace

bool benchUsageTab(const QStringList &arguments)
{
    const int count = std::max(1, option(arguments, "--buckets", 200000));
    const int repeats = std::max(1, option(arguments, "--repeats", 20));
    AppStoreEnvironment environment = AppStoreEnvironment::system();
    const Date now = Date::now();
    environment.clock = [now] { return now; };
    environment.scanRoutes = [] { return QList<AgentRoutes>(); };
    environment.scanProcesses = [] { return ProcessScan(); };
    AppStore store(environment);
    store.applyIndexSnapshot(heavyYear(count, now));

    QWidget window;
    window.resize(612, 420);
    window.show();
    QApplication::processEvents();

    // Opening: the tab is built, shown (its first recompute) and painted.
    std::vector<double> opening;
    std::unique_ptr<UsageTab> tab;
    for (int i = 0; i <= repeats; ++i) {
        tab.reset();
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        tab = std::make_unique<UsageTab>(store, &window);
        tab->resize(window.size());
        tab->show();
        tab->repaint();
        if (i > 0) // the first run warms fonts and caches
            opening.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    // A filter change: the activity card recomputed and painted again.
    std::vector<double> changes;
    const QList<UsagePeriod> periods{UsagePeriod::week, UsagePeriod::today, UsagePeriod::month};
    for (int i = 0; i <= repeats * 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        switch (i % 3) {
        case 0: tab->setAgent(i % 2 ? std::optional(AgentKind::codex) : std::nullopt); break;
        case 1: tab->setProject(i % 2 ? std::optional<QString>("project-7") : std::nullopt); break;
        case 2: tab->setPeriod(periods[(i / 3) % 3]); break;
        }
        tab->repaint();
        if (i > 0)
            changes.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    std::printf("usage tab, %lld buckets, %d runs:\n", static_cast<long long>(store.buckets().size()), repeats);
    const bool openOk = report("opening (build, recompute, paint)", opening, kOpenBudgetMs);
    const bool filterOk = report("filter change (recompute, paint)", changes, kFilterBudgetMs);
    return openOk && filterOk;
}
