// A burst of permission prompts: 500, then 1,000, arrive within one second,
// each its own event as the hook listener hands them over, with the
// dashboard on Sessions and the notch's sessions tab open; then their
// connections close within a second. The figure is the GUI thread's longest
// busy stretch (one frame's work) from the first arrival until every prompt
// is in both lists (or has left both): the app must stay answerable
// throughout.

#include "benchcontext.h"
#include "busystretches.h"

#include "dashboard/sessions/permissionrow.h"
#include "dashboard/sessions/sessionspage.h"
#include "notch/sessions/permissioncard.h"
#include "notch/sessions/sessionstab.h"
#include "store/appstore.h"
#include "theme/keyedrows.h"

#include <QDeadlineTimer>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>

namespace {
constexpr double stallBudgetMs = 50;
constexpr int burstSizes[] = {500, 1000};
constexpr int burstMs = 1000;
// The notch panel's tab area.
constexpr QSize notchSize(612, 480);

PermissionRequest prompt(int i)
{
    PermissionRequest request;
    request.sessionId = QStringLiteral("burst-%1").arg(i);
    request.cwd = QStringLiteral("/src/project-%1").arg(i % 40);
    request.toolName = QStringLiteral("Bash");
    request.identifyingText = QStringLiteral("make target-%1").arg(i);
    request.summary = QStringLiteral("$ ") + request.identifyingText;
    return request;
}

// Runs step(i) for i in [0, count), each its own event, spread evenly over
// burstMs, then the event loop until settled() holds and a little after (the
// paints of the last change); the longest busy stretch from the first step.
double longestStall(int count, const std::function<void(int)> &step, const std::function<bool()> &settled)
{
    BusyStretches stretches;
    QElapsedTimer clock;
    int posted = 0;
    int done = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        // A tick that comes late makes up for the ones it missed.
        const int due = std::min(count, int(qint64(count) * (clock.elapsed() + 1) / burstMs));
        for (; posted < due; ++posted)
            QMetaObject::invokeMethod(&ticks, [&, i = posted] {
                step(i);
                ++done;
            }, Qt::QueuedConnection);
        if (posted == count)
            ticks.stop();
    });
    clock.start();
    stretches.start();
    ticks.start(1);
    BusyStretches::runWhile([&] { return done < count || !settled(); });
    const QDeadlineTimer after(200);
    BusyStretches::runWhile([&] { return !after.hasExpired(); });
    stretches.stop();
    return stretches.longest();
}
} // namespace

void promptBurstPhases(BenchContext &bench)
{
    AppStore &store = bench.store;
    auto window = std::make_unique<QWidget>();
    window->resize(bench.window.size());
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page = new SessionsPage(store, bench.desktop);
    layout->addWidget(page);
    window->show();
    auto notch = std::make_unique<SessionsTab>(store, bench.desktop);
    notch->resize(notchSize);
    notch->show();
    BenchContext::settle();

    const int runs = std::max(1, bench.repeats / 4);
    quint64 nextRequest = 1;
    for (const int prompts : burstSizes) {
        QList<double> arrive;
        QList<double> close;
        bool allListed = true;
        const KeyedRows::Counts before = KeyedRows::counts();
        for (int run = 0; run < runs; ++run) {
            const quint64 firstRequest = nextRequest;
            nextRequest += quint64(prompts);
            arrive.append(longestStall(
                prompts,
                [&](int i) {
                    store.handlePermission(prompt(i), [](std::optional<PermissionDecision>) {}, firstRequest + i);
                },
                [&] {
                    return store.permissions().size() == prompts && page->permissionRows().size() == prompts
                        && notch->permissionCards().size() == prompts && page->permissionRows().last()->isVisible()
                        && notch->permissionCards().last()->isVisible();
                }));
            allListed = allListed && page->permissionRows().size() == prompts
                && notch->permissionCards().size() == prompts;
            close.append(longestStall(
                prompts, [&](int i) { store.permissionConnectionClosed(firstRequest + i); },
                [&] {
                    return store.permissions().isEmpty() && page->permissionRows().isEmpty()
                        && notch->permissionCards().isEmpty();
                }));
        }
        const KeyedRows::Counts after = KeyedRows::counts();
        const QString size = QLocale::c().toString(prompts);
        bench.report(QStringLiteral("prompts: %1 in 1 s arrive, longest stall").arg(size), stallBudgetMs, arrive);
        bench.report(QStringLiteral("prompts: %1 in 1 s close, longest stall").arg(size), stallBudgetMs, close);
        std::printf("%-48s %s; %lld rows built, %lld put into a layout over %d runs\n",
                    qPrintable(QStringLiteral("prompts: %1 listed").arg(size)),
                    allListed ? "every prompt in both lists" : "NOT every prompt in both lists",
                    after.made - before.made, after.inserted - before.inserted, runs);
    }
    notch.reset();
    window.reset();
    BenchContext::settle();
}
