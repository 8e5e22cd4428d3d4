// Times every usage answer one dashboard render asks for, over a heavy user's
// year of hourly buckets, against the 20 ms budget of a re-render (median wall
// time; the thread's CPU time is shown beside it because the machine may be shared).
// TARNWICK_BENCH_BREAKDOWN=1 adds the median time of each call on its own.
//
//   tarnwick-bench-analytics [buckets] [renders]     (defaults: 200000, 50)

#include "store/analytics.h"
#include "store/limitwindows.h"
#include "store/usagecsv.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <random>

namespace {

// The input that every measurement shares. Only the order of buckets changes between measurements,
// when main rearranges the list in place; the other fields keep what makeStore gave them, and
// settings stays default-constructed.
struct Store
{
    QList<UsageBucket> buckets;
    QList<AgentSession> sessions;
    QList<AgentSession> activeSessions;
    AppSettings settings;
    std::optional<RateLimits> codexLimits;
};

// Sessions of one to two days of work each, their buckets one per model and hour,
// listed session by session as the transcript index hands them over.
Store makeStore(qsizetype bucketCount, Date now)
{
    // The fixed seed gives the same draws in each run for a given bucketCount, so timings can be
    // compared between runs. Only the dates move, because they are counted from now.
    QRandomGenerator random(7);
    QStringList projects;
    for (int i = 0; i < 40; ++i)
        projects.append(QStringLiteral("project-%1").arg(i));
    // The order matters: the model draw below takes the first four for Claude sessions and the
    // last four for Codex ones.
    const QStringList models{"claude-opus-4-5-20251101", "claude-sonnet-4-5", "claude-haiku-4-5",
                             "claude-opus-4-1-20250805", "gpt-5-codex", "gpt-5", "o4-mini", "gpt-5-mini"};

    Store store;
    store.buckets.reserve(bucketCount);
    // Rounding down to a whole hour first puts each bucket on an hour boundary. For example,
    // 1,700,000,000 becomes 1,699,999,200, and 365 days earlier is 1,668,463,200.
    const double yearStart = std::floor(now.unix() / 3600) * 3600 - 365.0 * 86400;
    int sessionNumber = 0;
    while (store.buckets.size() < bucketCount) {
        const bool claude = random.bounded(10) < 7;
        const QString project = projects[random.bounded(projects.size())];
        // The number rises with each session whichever agent it belongs to, so no two sessions
        // share an id.
        const QString sessionId = QStringLiteral("%1-session-%2").arg(claude ? "claude" : "codex").arg(sessionNumber++);
        // The draw is at most 8759, so the latest possible start is one hour before the current
        // whole hour.
        const double startHour = yearStart + 3600.0 * random.bounded(365 * 24);
        const int hours = 8 + random.bounded(40);
        AgentSession session;
        session.id = sessionId;
        session.agent = claude ? AgentKind::claude : AgentKind::codex;
        session.cwd = QStringLiteral("/home/user/code/") + project;
        session.startedAt = Date::fromUnix(startHour);
        // A session that starts late in the year could end after now; its end is cut to now, which
        // gives it an age of zero and makes it count as active below.
        session.updatedAt = Date::fromUnix(std::min(startHour + hours * 3600.0, now.unix()));
        store.sessions.append(session);
        if (now.unix() - session.updatedAt.unix() < 1800)
            store.activeSessions.append(session);

        // Both loops check the size again, so the list stops at exactly bucketCount even in the
        // middle of an hour. The last session may therefore have fewer hours of buckets than its
        // dates span.
        for (int h = 0; h < hours && store.buckets.size() < bucketCount; ++h) {
            const int modelsThisHour = 1 + random.bounded(2);
            for (int m = 0; m < modelsThisHour && store.buckets.size() < bucketCount; ++m) {
                UsageBucket b;
                b.hour = Date::fromUnix(startHour + h * 3600.0);
                b.agent = session.agent;
                // The base picks the agent's half of the list and the draw an offset of 0 to 3: a
                // Codex session that draws 2 gets models[6], "o4-mini".
                b.model = models[(claude ? 0 : 4) + random.bounded(4)];
                b.project = project;
                b.sessionId = sessionId;
                b.input = random.bounded(50000);
                b.output = random.bounded(20000);
                b.cacheRead = random.bounded(2000000);
                b.cacheWrite = random.bounded(100000);
                b.cost = random.generateDouble() * 3;
                store.buckets.append(b);
            }
        }
    }
    // One window carries a time an hour ahead and the other none, so codexWindows is given both
    // cases.
    store.codexLimits = RateLimits{RateWindow{42, 300, now.addSeconds(3600)}, RateWindow{12, 10080, std::nullopt}, now};
    return store;
}

// Everything the overview page, the notch header and a usage widget read in one
// render, at the widest period.
struct Timing
{
    double wallMs;
    double cpuMs; // this thread's CPU time: leaves out time the scheduler gave to other processes
};

// The value has no meaning alone; subtract two readings taken on the same thread. Work done on
// other threads is not in it. Seconds and nanoseconds are joined as milliseconds: 2 s and
// 500,000,000 ns give 2500.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

Timing render(const Store &store, Date now, qint64 &sink)
{
    // The CPU clock is read outside the two wall clock readings, so reading it adds nothing to the
    // wall time that is held against the budget.
    const double cpuStart = threadCpuMs();
    const auto start = std::chrono::steady_clock::now();
    // Looked up inside the timed part, so its cost counts towards the render.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const TimeRange range = TimeRange::y1;

    const PeriodTotals totals = Analytics::totals(store.buckets, range, now, zone);
    const QList<DayPoint> days = Analytics::daily(store.buckets, range, now, zone);
    const QList<DayPoint> months = Analytics::monthly(store.buckets, 12, now, zone);
    const Totals month = Analytics::monthTotals(store.buckets, now, zone);
    const double forecast = Analytics::monthForecast(store.buckets, now, zone);
    const int daysInMonth = Analytics::daysInMonth(now, zone);
    const qint64 sessions = Analytics::sessionsThisMonth(store.sessions, now, zone);
    const QList<ProjectRow> top =
        Analytics::topProjects(store.buckets, store.sessions, store.activeSessions, range, 6, now, zone);
    const QStringList models = Analytics::models(store.buckets);
    const QStringList projects = Analytics::projects(store.buckets);
    const LimitWindow fiveHour = LimitWindows::claudeFiveHour(store.buckets, store.settings, now);
    const LimitWindow weekly = LimitWindows::claudeWeekly(store.buckets, store.settings, now);
    const QList<LimitWindow> codex = LimitWindows::codexWindows(store.codexLimits, now);

    const auto end = std::chrono::steady_clock::now();
    const double cpuEnd = threadCpuMs();
    // Using each result keeps the compiler from dropping a call as unused; main prints the sum for
    // the same reason. It is added after both clocks have stopped, so it is not timed.
    sink += totals.current.tokens() + totals.previous.tokens() + days.size() + months.size() + month.tokens()
        + qint64(forecast) + daysInMonth + sessions + top.size() + models.size() + projects.size()
        + qint64(fiveHour.percent + weekly.percent) + codex.size();
    return Timing{std::chrono::duration<double, std::milli>(end - start).count(), cpuEnd - cpuStart};
}

// Needs at least one repeat, since an empty list has no middle element; main ensures that. For an
// even count this is the upper of the two middle values: of 50 times, index 25, the 26th smallest.
template<class Call>
double timeOne(int repeats, Call call)
{
    QList<double> times;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        call();
        times.append(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Median time of each call on its own, to see where a render's time goes.
void breakdown(const Store &store, Date now, int repeats)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const TimeRange range = TimeRange::y1;
    qint64 sink = 0;
    // The second parameter is auto because each lambda passed in has its own type. Results are
    // cast to qint64 so that counts, percentages and the bool can all go into one sum.
    const auto row = [&](const char *name, auto call) {
        std::printf("    %-20s %7.3f ms\n", name, timeOne(repeats, [&] { sink += qint64(call()); }));
    };
    row("systemTimeZone", [] { return QTimeZone::systemTimeZone().isValid(); });
    row("totals(range)", [&] { return Analytics::totals(store.buckets, range, now, zone).current.input; });
    row("daily", [&] { return Analytics::daily(store.buckets, range, now, zone).size(); });
    row("monthly(12)", [&] { return Analytics::monthly(store.buckets, 12, now, zone).size(); });
    row("monthTotals", [&] { return Analytics::monthTotals(store.buckets, now, zone).input; });
    row("monthForecast", [&] { return Analytics::monthForecast(store.buckets, now, zone); });
    row("sessionsThisMonth", [&] { return Analytics::sessionsThisMonth(store.sessions, now, zone); });
    row("topProjects", [&] {
        return Analytics::topProjects(store.buckets, store.sessions, store.activeSessions, range, 6, now, zone).size();
    });
    row("models", [&] { return Analytics::models(store.buckets).size(); });
    row("projects", [&] { return Analytics::projects(store.buckets).size(); });
    row("claudeFiveHour", [&] { return LimitWindows::claudeFiveHour(store.buckets, store.settings, now).percent; });
    row("claudeWeekly", [&] { return LimitWindows::claudeWeekly(store.buckets, store.settings, now).percent; });
    row("codexWindows", [&] { return LimitWindows::codexWindows(store.codexLimits, now).size(); });
    // Reading sink here gives the sums a visible use, so the timed calls cannot be optimized away.
    if (sink == 42)
        std::printf("\n");
}

struct Summary
{
    double median;
    double max;
    double cpuMedian;
};

// Needs renders of at least 1 to have a median. The first render goes into sink but not into the
// times, so sink grows renders + 1 times per call.
Summary measure(const Store &store, Date now, int renders, qint64 &sink)
{
    render(store, now, sink); // warm-up
    QList<double> wall;
    QList<double> cpu;
    for (int i = 0; i < renders; ++i) {
        const Timing timing = render(store, now, sink);
        wall.append(timing.wallMs);
        cpu.append(timing.cpuMs);
    }
    // Each list is sorted on its own, so the wall median and the CPU median may come from
    // different renders.
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return Summary{wall[wall.size() / 2], wall.last(), cpu[cpu.size() / 2]};
}

void print(const char *order, const Summary &summary)
{
    std::printf("  %-27s median %.2f ms, max %.2f ms wall; median %.2f ms CPU\n", order, summary.median,
                summary.max, summary.cpuMedian);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Text that is not a number reads as 0, which leaves the store without buckets or sessions.
    const qsizetype bucketCount = args.size() > 1 ? args[1].toLongLong() : 200000;
    // The lower bound of 1 also covers text that is not a number, which toInt reads as 0; measure
    // and timeOne index into their lists and need at least one entry.
    const int renders = std::max(1, args.size() > 2 ? args[2].toInt() : 50);
    constexpr double budgetMs = 20;

    // Taken once, so that every render in all three orders answers for the same moment.
    const Date now = Date::now();
    Store store = makeStore(bucketCount, now);
    qint64 sink = 0;

    const Summary bySession = measure(store, now, renders, sink);
    std::printf("%lld buckets, %lld sessions, %d renders (1Y range, 12 months, top 6, all gauges)\n",
                qlonglong(store.buckets.size()), qlonglong(store.sessions.size()), renders);
    // Where this file does not exist, the line is simply left out.
    QFile loadAverage(QStringLiteral("/proc/loadavg"));
    if (loadAverage.open(QIODevice::ReadOnly))
        std::printf("  load average while measuring: %s", loadAverage.readLine().constData());
    print("buckets grouped by session:", bySession);
    if (qEnvironmentVariableIsSet("TARNWICK_BENCH_BREAKDOWN"))
        breakdown(store, now, renders);

    // The same buckets in two other orders: by hour (sessions interleaved) and at random.
    const QList<UsageBucket> grouped = store.buckets;
    // The copy above shares its data with store.buckets until begin() detaches the list here, so
    // the copying is over before measure starts. Buckets of the same hour keep their session
    // order.
    std::stable_sort(store.buckets.begin(), store.buckets.end(),
                     [](const UsageBucket &a, const UsageBucket &b) { return a.hour < b.hour; });
    const Summary byHour = measure(store, now, renders, sink);
    print("buckets sorted by hour:", byHour);
    if (qEnvironmentVariableIsSet("TARNWICK_BENCH_BREAKDOWN"))
        breakdown(store, now, renders);

    // Shuffles the list already sorted by hour, with a fixed seed, so the order can be repeated.
    std::shuffle(store.buckets.begin(), store.buckets.end(), std::mt19937(11));
    const Summary scattered = measure(store, now, renders, sink);
    print("buckets in random order:", scattered);
    if (qEnvironmentVariableIsSet("TARNWICK_BENCH_BREAKDOWN"))
        breakdown(store, now, renders);
    // The export below gets the buckets grouped by session again.
    store.buckets = grouped;

    const auto csvStart = std::chrono::steady_clock::now();
    const QString csv = UsageCsv::exportCSV(store.buckets);
    const double csvMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - csvStart).count();
    std::printf("  CSV export (one-off): %.1f ms, %lld characters\n", csvMs, qlonglong(csv.size()));

    // The random order is printed for comparison but does not affect the verdict, nor do the
    // maximum, the CPU time or the export. A median of exactly 20 ms still passes.
    const bool withinBudget = bySession.median <= budgetMs && byHour.median <= budgetMs;
    std::printf("budget %.0f ms per render (by session, by hour): %s (checksum %lld)\n", budgetMs,
                withinBudget ? "met" : "EXCEEDED", qlonglong(sink));
    // The exit code lets a script tell whether the budget was met.
    return withinBudget ? 0 : 1;
}
