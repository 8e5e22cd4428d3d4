// The overview page: its first frame, a range switch, a new index snapshot,
// the figures of one recompute on their own, pointer moves over the chart and
// the heat map (which must not recompute anything), one scroll step, and one
// paint of the KPI tiles (as each frame of a figure's roll paints them) and of
// the growth chart (as each pointer move over it paints it).

#include "benchcontext.h"

#include "dashboard/overview/activityheatmapcard.h"
#include "dashboard/overview/overviewkpis.h"
#include "dashboard/overview/overviewpage.h"
#include "dashboard/overview/tokengrowthcard.h"
#include "store/appstore.h"
#include "store/overviewfigures.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <functional>

namespace {
// Each phase hands bench.measure a closure, which runs once untimed and then once for each repeat
// against the budgets below. The first-frame phase builds and deletes its own window on every run,
// while the later phases share one page, so the range and scroll position they leave behind carry
// over. figures and breakdown call the figure functions directly and involve no widget. The
// recompute count after the pointer moves is only printed and has no effect on the exit code.
constexpr double firstFrameBudgetMs = 100;
constexpr double switchBudgetMs = 50;
constexpr double figuresBudgetMs = 20;
constexpr double pointerBudgetMs = 2;
constexpr double scrollBudgetMs = 16;
constexpr double paintBudgetMs = 4;

// Every figure one recompute of the page computes, without the widgets.
void figures(AppStore &store, TimeRange range)
{
    using namespace OverviewFigures;
    // Read once, so that all the figures below are worked out for the same instant.
    const Date now = store.now();
    const QTimeZone &zone = store.zone();
    const QList<AgentSession> active = store.activeSessions();
    // This result feeds the calls after it: month goes into the tiles and the forecast, period and
    // sessions into the metrics, and topProjects into the search.
    const PageUsage usage = pageUsage(store.buckets(), store.sessions(), active, range, 6, now, zone);
    MonthInputs month{usage.month, Analytics::sessionsThisMonth(store.sessions(), now, zone),
                      usage.claudeFiveHour.gauge(store.settings(), now).percent, now};
    tiles(month, store.settings(), zone);
    metrics(usage.period, usage.sessions, store.sessions(), range, Analytics::monthForecast(usage.month.cost, now, zone));
    live(active);
    searched(usage.topProjects, store.search());
    recentFeed(store.activity(), store.sessions());
}

// The time of each figure on its own (TARNWICK_BENCH_BREAKDOWN=1).
void breakdown(AppStore &store, TimeRange range)
{
    using namespace OverviewFigures;
    const Date now = store.now();
    const QTimeZone &zone = store.zone();
    const QList<UsageBucket> &buckets = store.buckets();
    // Prints a mean, not the median that bench.measure reports: one untimed run, then five timed
    // together, so 60 ms for the five prints as 12.000 ms.
    const auto time = [](const char *name, const std::function<void()> &run) {
        run();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 5; ++i)
            run();
        std::printf("  %-30s %8.3f ms\n", name,
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / 5);
    };
    time("month totals", [&] { Analytics::monthTotals(buckets, now, zone); });
    time("five-hour window", [&] { store.claudeFiveHour(); });
    time("metrics", [&] { metrics(buckets, store.sessions(), range, 0, now, zone); });
    // The start is fixed at w4 whatever range the caller passes, so this line measures the same
    // span for each range.
    time("hour of week", [&] { hourOfWeek(buckets, Analytics::rangeStart(TimeRange::w4, 0, now, zone), now, zone); });
    time("calendar", [&] { calendar(buckets, now, zone); });
    time("period totals", [&] { Analytics::totals(buckets, range, now, zone); });
    time("growth series", [&] { growthSeries(buckets, range, now, zone); });
    time("class costs", [&] { classCosts(buckets, Analytics::rangeStart(range, 0, now, zone), now); });
    time("top projects", [&] { Analytics::topProjects(buckets, store.sessions(), {}, range, 6, now, zone); });
    time("forecast", [&] { Analytics::monthForecast(buckets, now, zone); });
    // To be read against the separate lines above. It passes an empty list of active sessions,
    // where figures passes the store's own.
    time("all of them in one pass", [&] { pageUsage(buckets, store.sessions(), {}, range, 6, now, zone); });
}

// sendEvent delivers the move before it returns and repaint() paints at once, so both the handler
// and the paint fall inside the caller's timing. A posted event or update() would leave that work
// to a later turn of the event loop.
void move(QWidget *widget, QPointF at)
{
    QMouseEvent event(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
    widget->repaint();
}
} // namespace

void overviewPhases(BenchContext &bench)
{
    AppStore &store = bench.store;

    // The time covers construction, layout, showing, the event loop turns of settle and the
    // deletion. The layout gives the page to the window as a child, so deleting the window frees
    // both.
    bench.measure(QStringLiteral("overview: first frame (1Y data, 4W)"), firstFrameBudgetMs, [&] {
        auto *window = new QWidget;
        window->resize(bench.window.size());
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new OverviewPage(store, bench.desktop));
        window->show();
        BenchContext::settle();
        delete window;
    });

    auto *window = new QWidget;
    window->resize(bench.window.size());
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page = new OverviewPage(store, bench.desktop);
    layout->addWidget(page);
    window->show();
    BenchContext::settle();

    bool flip = false;
    bench.measure(QStringLiteral("overview: range switch 4W <-> 1Y"), switchBudgetMs, [&] {
        // The untimed run goes to y1, so timed runs start with w4 and alternate. With 20 repeats
        // each direction gets 10; if one is consistently slower, the median taken, index 10 of the
        // sorted times, is the fastest run of the slower direction.
        flip = !flip;
        page->setRange(flip ? TimeRange::y1 : TimeRange::w4);
        BenchContext::settle();
    });
    // An odd repeat count ends the phase above on w4, so the range is pinned here, and settled
    // before the clock starts, for the phases named 1Y.
    page->setRange(TimeRange::y1);
    BenchContext::settle();
    bench.measure(QStringLiteral("overview: new index snapshot (1Y)"), switchBudgetMs, [&] {
        // The buckets stay as they are: the signal alone makes its listeners respond, so no index
        // work is timed.
        emit store.bucketsChanged();
        BenchContext::settle();
    });
    if (qEnvironmentVariableIsSet("TARNWICK_BENCH_BREAKDOWN"))
        breakdown(store, TimeRange::y1);
    bench.measure(QStringLiteral("overview: figures alone (1Y)"), figuresBudgetMs, [&] { figures(store, TimeRange::y1); });

    GrowthChart *chart = page->growthCard()->chart();
    HeatGrid *grid = page->heatmapCard()->grid();
    // Earlier phases have already raised the count, so only the difference from here on is
    // printed.
    const int before = page->recomputeCount();
    int step = 0;
    bench.measure(QStringLiteral("overview: pointer move over chart or heat map"), pointerBudgetMs, [&] {
        // Odd steps go to the chart and even ones to the heat map. The remainders stay below their
        // divisors, so the point stays inside the widget: step 2 lands at 2/89 of the grid's width
        // and 2/7 of its height.
        ++step;
        if (step % 2)
            move(chart, QPointF(chart->width() * (step % 97) / 97.0, chart->height() / 2.0));
        else
            move(grid, QPointF(grid->width() * (step % 89) / 89.0, grid->height() * (step % 7) / 7.0));
    });
    for (int i = 0; i < 100; ++i)
        move(i % 2 ? static_cast<QWidget *>(chart) : grid, QPointF(i * 5, 20));
    // Lets queued work run before the count is read, so a recompute the moves had deferred would
    // still show up.
    BenchContext::settle();
    std::printf("%-48s %d recomputes during %d pointer moves\n", "overview: pointer moves", page->recomputeCount() - before,
                step + 100);

    auto *scroll = page->findChild<QScrollArea *>();
    bool down = false;
    bench.measure(QStringLiteral("overview: scroll one step"), scrollBudgetMs, [&] {
        down = !down;
        QScrollBar *bar = scroll->verticalScrollBar();
        // Down three steps, then back up three, so the position swings between two places instead
        // of running into the end of the page.
        bar->setValue(bar->value() + (down ? bar->singleStep() * 3 : -bar->singleStep() * 3));
        scroll->viewport()->repaint();
    });

    // Rendered into an image: the page's scroll position does not matter.
    for (QWidget *painted : {static_cast<QWidget *>(page->kpis()), static_cast<QWidget *>(chart)}) {
        // Allocated once per widget, outside the closure, so the timed runs contain only the
        // rendering.
        QImage image(painted->size(), QImage::Format_ARGB32_Premultiplied);
        bench.measure(painted == chart ? QStringLiteral("overview: paint of the growth chart")
                                       : QStringLiteral("overview: paint of the KPI tiles"),
                      paintBudgetMs, [&] { painted->render(&image); });
    }
    delete window;
}
