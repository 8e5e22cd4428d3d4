// The usage page: its first frame, a range switch, a new index snapshot, the
// figures of one recompute on their own, and pointer moves over the monthly
// bars, which must not compute anything.

#include "benchcontext.h"

#include "dashboard/usage/attentioncard.h"
#include "dashboard/usage/monthlybarscard.h"
#include "dashboard/usage/usagepage.h"
#include "store/appstore.h"
#include "store/usagepagefigures.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {
constexpr double firstFrameBudgetMs = 100;
constexpr double switchBudgetMs = 40;
constexpr double figuresBudgetMs = 20;
constexpr double pointerBudgetMs = 2;

// Every figure one recompute of the page's cards computes, without the widgets.
void figures(AppStore &store, TimeRange range)
{
    using namespace UsagePageFigures;
    // One reading of the clock serves every call below, so the ranges all end at the same moment.
    const Date now = store.now();
    const QTimeZone &zone = store.zone();
    const QList<UsageBucket> &buckets = store.buckets();
    SparkInputs in;
    in.range = range;
    in.daily = Analytics::daily(buckets, range, now, zone);
    in.totals = Analytics::totals(buckets, range, now, zone);
    in.weeklyRates = weeklyCacheRates(buckets, Analytics::rangeStart(range, 0, now, zone), now);
    // Needs range, daily, totals and weeklyRates filled in first; the totals are then used again
    // for the bars.
    sparks(in, zone);
    bars(Analytics::monthly(buckets, monthCount(range), now, zone), in.totals, zone);
}

// Builds a shown and settled window around a new page. The caller owns the window; the page
// becomes its child through the layout, so deleting the window also ends the pointer stored in
// *page.
QWidget *pageWindow(BenchContext &bench, UsagePage **page)
{
    auto *window = new QWidget;
    window->resize(bench.window.size());
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    *page = new UsagePage(bench.store, bench.desktop);
    layout->addWidget(*page);
    window->show();
    BenchContext::settle();
    return window;
}

// sendEvent() runs the handler before it returns and repaint() paints at once, so a measured move
// covers both without a turn of the event loop.
void move(QWidget *widget, QPointF at)
{
    QMouseEvent event(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
    widget->repaint();
}
} // namespace

void usagePhases(BenchContext &bench)
{
    AppStore &store = bench.store;
    UsagePage *page = nullptr;

    // Each run also times tearing the window down, and leaves page dangling until the next
    // pageWindow() call sets it again.
    bench.measure(QStringLiteral("usage: first frame (1Y data, 6M)"), firstFrameBudgetMs,
                  [&] { delete pageWindow(bench, &page); });

    QWidget *window = pageWindow(bench, &page);
    bool flip = false;
    bench.measure(QStringLiteral("usage: range switch 6M <-> 1Y"), switchBudgetMs, [&] {
        flip = !flip;
        page->setRange(flip ? TimeRange::y1 : TimeRange::m6);
        BenchContext::settle();
    });
    // The switches may have ended on either range, so the range is fixed here for the 1Y figures
    // that follow.
    page->setRange(TimeRange::y1);
    BenchContext::settle();
    bench.measure(QStringLiteral("usage: new index snapshot (1Y)"), switchBudgetMs, [&] {
        // Only the signal is sent; the buckets stay the same, so the work is that of a new
        // snapshot with equal data.
        emit store.bucketsChanged();
        BenchContext::settle();
    });
    bench.measure(QStringLiteral("usage: card figures alone (1Y)"), figuresBudgetMs,
                  [&] { figures(store, TimeRange::y1); });

    MonthlyPlot *plot = page->barsCard()->plot();
    if (qEnvironmentVariableIsSet("TARNWICK_BENCH_BREAKDOWN")) {
        // Painting into an image leaves the window's own repaint out of the time.
        QImage image(plot->size(), QImage::Format_ARGB32_Premultiplied);
        bench.measure(QStringLiteral("usage: the bars painted alone"), pointerBudgetMs,
                      [&] { plot->render(&image, QPoint(), QRegion(), QWidget::DrawChildren); });
        bench.measure(QStringLiteral("usage: recompute without painting"), switchBudgetMs, [&] {
            flip = !flip;
            page->setRange(flip ? TimeRange::y1 : TimeRange::m6);
            // Runs the pending recompute directly; events are left to the settle() after the
            // measurement.
            page->flush();
        });
        BenchContext::settle();
    }
    // Counts from the earlier phases are subtracted below, so the printed number belongs to the
    // pointer moves alone.
    const int before = page->recomputeCount() + page->attentionCard()->recomputeCount();
    int step = 0;
    bench.measure(QStringLiteral("usage: pointer move over the bars"), pointerBudgetMs, [&] {
        ++step;
        // Sweeps the width in 97 steps, so successive moves differ in x: at a width of 970, step 1
        // gives 10, step 96 gives 960 and step 97 starts again at 0.
        move(plot, QPointF(plot->width() * (step % 97) / 97.0, plot->plotRect().center().y()));
    });
    BenchContext::settle();
    std::printf("%-48s %d analytics recomputes during %d pointer moves\n", "usage: pointer moves",
                page->recomputeCount() + page->attentionCard()->recomputeCount() - before, step);
    delete window;
}
