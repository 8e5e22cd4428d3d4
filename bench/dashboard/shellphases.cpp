// The dashboard frame: the window's first frame (sidebar, panel and the Chat
// page), a page switch, and a bucket change while the window is hidden.

#include "benchcontext.h"

#include "dashboard/dashboardview.h"
#include "store/appstore.h"

#include <QVBoxLayout>
#include <QWidget>

namespace {
constexpr double showBudgetMs = 80;
constexpr double switchBudgetMs = 30;
constexpr double hiddenChangeBudgetMs = 0.05;
} // namespace

void shellPhases(BenchContext &bench)
{
    AppStore &store = bench.store;
    // A page with no figures of its own, so the frame itself is measured.
    store.setDashPage(DashPage::chat);

    bench.measure(QStringLiteral("show the window, first frame"), showBudgetMs, [&] {
        auto *window = new QWidget;
        window->resize(bench.window.size());
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new DashboardView(store, bench.desktop));
        window->show();
        BenchContext::settle(); // the expose paints the first frame
        delete window;
    });

    auto *layout = new QVBoxLayout(&bench.window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new DashboardView(store, bench.desktop);
    layout->addWidget(view);
    bench.window.show();
    BenchContext::settle();

    bool flip = false;
    bench.measure(QStringLiteral("page switch"), switchBudgetMs, [&] {
        flip = !flip;
        store.setDashPage(flip ? DashPage::board : DashPage::chat);
        BenchContext::settle();
    });

    bench.window.hide();
    BenchContext::settle();
    bench.measure(QStringLiteral("bucket change while hidden"), hiddenChangeBudgetMs, [&] {
        emit store.bucketsChanged();
        BenchContext::settle();
    });
    delete layout;
    delete view;
}
