// A page chosen in the sidebar: the click (building the page and picturing
// the one before) and the frames of the cross-fade that follows, over the
// benchmark's buckets.

#include "benchcontext.h"
#include "busystretches.h"

#include "dashboard/dashboardview.h"
#include "dashboard/pagecrossfade.h"
#include "dashboard/sidebar.h"
#include "store/appstore.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>

namespace {
constexpr double frameBudgetMs = 8;
} // namespace

void motionPhases(BenchContext &bench)
{
    AppStore &store = bench.store;
    store.setDashPage(DashPage::overview);
    // A window of its own: the shared one may still hold an earlier phase's
    // layout, and a second layout on it would leave the view unshown.
    QWidget window;
    window.resize(bench.window.size());
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new DashboardView(store, bench.desktop);
    layout->addWidget(view);
    window.show();
    BenchContext::settle();

    BusyStretches busy;
    QList<double> clicks, firstFrames, frames;
    bool flip = false;
    for (int i = 0; i <= bench.repeats; ++i) {
        flip = !flip;
        QAbstractButton *item = view->sidebar()->item(flip ? DashPage::usage : DashPage::overview);
        QElapsedTimer clock;
        clock.start();
        item->click();
        const double click = double(clock.nsecsElapsed()) / 1e6;
        busy.start();
        BusyStretches::runWhile([&] { return view->pageFade() != nullptr; });
        busy.stop();
        BenchContext::settle();
        if (i == 0)
            continue; // warm-up
        clicks.append(click);
        // The first stretch lays out and paints the new page under the fade.
        firstFrames.append(busy.stretches().empty() ? 0 : busy.stretches().front());
        frames.append(busy.longest(1));
    }
    bench.report(QStringLiteral("sidebar page change, the click"), 60, clicks);
    bench.report(QStringLiteral("sidebar page change, first frame after it"), 60, firstFrames);
    bench.report(QStringLiteral("sidebar page change, longest fade frame"), frameBudgetMs, frames);
    window.hide();
    delete view;
    BenchContext::settle();
}
