// The dashboard's user-interface costs, offscreen, over a store fed 200,000
// usage buckets: each page's phases (showing, switching, re-rendering) as the
// median and worst of several runs against its budget. Exits 1 when a median
// is over budget.
//
//   tarnwick-bench-dashboard [buckets] [repeats] [pages]   (defaults: 200000, 20, all)
//
// pages narrows the run to some pages' phases, comma-separated: shell,
// overview, sessions, promptBurst, usage, chat, actions, settings, motion.
//
// With QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 on an X display it runs on xcb, where
// the accessibility bridge lives, so the views pay what a desktop with an
// accessibility bus makes them pay; a private bus for that:
//
//   dbus-run-session -- env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 xvfb-run -a -s '-screen 0 1600x1000x24' tarnwick-bench-dashboard 200000 10

#include "benchcontext.h"
#include "silentdesktop.h"

#include "core/indexsnapshot.h"
#include "desktop/desktopactions.h"
#include "store/appstore.h"

#include <QAccessible>
#include <QApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>

// One line per page: X(<function in that page's own file>).
#define DASHBOARD_BENCH_PHASES(X) \
    X(shellPhases) \
    X(overviewPhases) \
    X(sessionsPhases) \
    X(promptBurstPhases) \
    X(usagePhases) \
    X(chatPhases) \
    X(actionsPhases) \
    X(settingsPhases) \
    X(motionPhases)

#define DECLARE_PHASES(name) void name(BenchContext &);
DASHBOARD_BENCH_PHASES(DECLARE_PHASES)
#undef DECLARE_PHASES

namespace {

// A year of a heavy user's history: a few thousand sessions (about one for
// every 66 buckets, so 3,000 for 200,000), each a stretch of busy hours over
// one to three days with one or two models an hour, as the index makes them:
// one bucket per hour, agent, model, project and session, grouped by session.
QList<UsageBucket> makeBuckets(qsizetype count, Date now)
{
    QRandomGenerator random(11);
    const QStringList models{"claude-opus-4-5", "claude-haiku-4-5", "gpt-5-codex", "gpt-5"};
    const qsizetype sessions = std::max<qsizetype>(1, count / 66);
    QList<UsageBucket> buckets;
    buckets.reserve(count);
    const double firstHour = std::floor(now.unix() / 3600) * 3600 - 365.0 * 86400;
    for (qsizetype session = 0; session < sessions; ++session) {
        const bool claude = random.bounded(4) != 0;
        const double start = firstHour + 3600.0 * random.bounded(360 * 24);
        const QString project = QStringLiteral("project-%1").arg(random.bounded(30));
        quint32 raw[4];
        random.fillRange(raw);
        const QString id = QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char *>(raw), sizeof raw))
                               .toString(QUuid::WithoutBraces);
        // This session's share of the buckets, so the total comes out at count.
        const qsizetype share = (count * (session + 1)) / sessions - (count * session) / sessions;
        for (qsizetype made = 0, hour = 0; made < share; ++hour) {
            if (random.bounded(3) == 0 && hour > 0)
                continue; // an hour away from the keyboard
            const int modelsThisHour = made + 1 < share && random.bounded(3) == 0 ? 2 : 1;
            for (int m = 0; m < modelsThisHour; ++m, ++made) {
                UsageBucket bucket;
                bucket.hour = Date::fromUnix(start + hour * 3600.0);
                bucket.agent = claude ? AgentKind::claude : AgentKind::codex;
                bucket.model = models[(claude ? 0 : 2) + m];
                bucket.project = project;
                bucket.sessionId = id;
                bucket.input = random.bounded(40000);
                bucket.output = random.bounded(20000);
                bucket.cacheRead = random.bounded(1500000);
                bucket.cacheWrite = random.bounded(90000);
                bucket.cost = random.generateDouble() * 2;
                buckets.append(bucket);
            }
        }
    }
    return buckets;
}

} // namespace

BenchContext::BenchContext(AppStore &store, DesktopActions &desktop, QWidget &window, int repeats)
    : store(store)
    , desktop(desktop)
    , window(window)
    , repeats(repeats)
{
}

void BenchContext::settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

void BenchContext::measure(const QString &phase, double budgetMs, const std::function<void()> &run)
{
    run();
    QList<double> times;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        times.append(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    report(phase, budgetMs, std::move(times));
}

void BenchContext::report(const QString &phase, double budgetMs, QList<double> times)
{
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const bool ok = median <= budgetMs;
    m_ok = m_ok && ok;
    std::printf("%-48s median %8.3f ms   worst %8.3f ms   budget %6.2f ms   %s\n", qPrintable(phase), median,
                times.last(), budgetMs, ok ? "ok" : "OVER");
}

void BenchContext::report(const QString &phase, const char *noBudgetBecause, QList<double> times)
{
    std::sort(times.begin(), times.end());
    std::printf("%-48s median %8.3f ms   worst %8.3f ms   (no budget: %s)\n", qPrintable(phase),
                times[times.size() / 2], times.last(), noBudgetBecause);
}

void BenchContext::fail(const QString &phase, const QString &what)
{
    m_ok = false;
    std::printf("%-48s FAILED: %s\n", qPrintable(phase), qPrintable(what));
}

int main(int argc, char **argv)
{
    const bool accessible =
        !qEnvironmentVariableIsEmpty("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") && !qEnvironmentVariableIsEmpty("DISPLAY");
    qputenv("QT_QPA_PLATFORM", accessible ? "xcb" : "offscreen");
    // The store reads and writes its files in a home of its own.
    QTemporaryDir home;
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.path().toUtf8());
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype bucketCount = args.size() > 1 ? args[1].toLongLong() : 200000;
    const int repeats = args.size() > 2 ? std::max(1, args[2].toInt()) : 20;
    const QStringList pages = args.size() > 3 ? args[3].split(u',', Qt::SkipEmptyParts) : QStringList();
    const auto wanted = [&pages](const char *phases) {
        return pages.isEmpty() || pages.contains(QString::fromLatin1(phases).remove(QLatin1String("Phases")));
    };

    AppStore store(AppStoreEnvironment::system());
    IndexSnapshot snapshot;
    snapshot.buckets = makeBuckets(bucketCount, store.now());
    store.applyIndexSnapshot(std::move(snapshot));
    std::printf("tarnwick-bench-dashboard: %lld buckets, %d runs per phase, %s%s\n",
                static_cast<long long>(store.buckets().size()), repeats, qPrintable(QGuiApplication::platformName()),
                QAccessible::isActive() ? ", accessibility on" : "");

    SilentDesktop desktop;
    QWidget window;
    window.resize(1320, 860);
    BenchContext context(store, desktop, window, repeats);
#define RUN_PHASES(name) \
    if (wanted(#name)) \
        name(context);
    DASHBOARD_BENCH_PHASES(RUN_PHASES)
#undef RUN_PHASES
    return context.allWithinBudget() ? 0 : 1;
}
