// A burst of permission prompts: 500, then 1,000, arrive within one second,
// each its own event as the hook listener hands them over, with the
// dashboard on Sessions and the notch's sessions tab open; then their
// connections close within a second. The figure is the GUI thread's longest
// busy stretch (one frame's work) from the first arrival until every prompt
// is in both lists (or has left both): the app must stay answerable
// throughout. Also shown: how long until every prompt was listed. The run
// fails when a list does not end as the store is (every prompt, in its
// order, each row shown below the one before), or never gets there.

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
#include <limits>
#include <optional>
#include <memory>

namespace {
constexpr double stallBudgetMs = 50;
constexpr int burstSizes[] = {500, 1000};
constexpr int burstMs = 1000;
// A burst that has not settled by then never will.
constexpr qint64 settleLimitMs = 120'000;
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

// The longest busy stretch of a burst, and when it settled (none: it did not).
struct Burst
{
    double longestStallMs = 0;
    std::optional<double> settledMs;
};

// Runs step(i) for i in [0, count), each its own event, spread evenly over
// burstMs, then the event loop until settled() holds (at most settleLimitMs)
// and a little after (the paints of the last change); the longest busy
// stretch from the first step.
Burst runBurst(int count, const std::function<void(int)> &step, const std::function<bool()> &settled)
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
    BusyStretches::runWhile([&] { return (done < count || !settled()) && clock.elapsed() < settleLimitMs; });
    Burst burst;
    if (done == count && settled())
        burst.settledMs = double(clock.elapsed());
    const QDeadlineTimer after(200);
    BusyStretches::runWhile([&] { return !after.hasExpired(); });
    stretches.stop();
    burst.longestStallMs = stretches.longest();
    return burst;
}

// What is wrong with a list of rows for these prompts, if anything: each
// prompt has a row, in the store's order, shown below the one before.
template <typename Row>
QString listProblem(const QList<Row *> &rows, const QList<PermissionRequest> &prompts)
{
    if (rows.size() != prompts.size())
        return QStringLiteral("%1 rows for %2 prompts").arg(rows.size()).arg(prompts.size());
    int below = std::numeric_limits<int>::min();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i]->request().id != prompts[i].id)
            return QStringLiteral("row %1 is not for the store's prompt %1").arg(i);
        if (!rows[i]->isVisible() || rows[i]->height() <= 0)
            return QStringLiteral("row %1 is not shown").arg(i);
        if (rows[i]->y() < below)
            return QStringLiteral("row %1 overlaps the one before").arg(i);
        below = rows[i]->y() + rows[i]->height();
    }
    return {};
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

    const auto fullyListed = [&] {
        return store.permissions().size() == page->permissionRows().size()
            && store.permissions().size() == notch->permissionCards().size()
            && (store.permissions().isEmpty()
                || (page->permissionRows().last()->isVisible() && notch->permissionCards().last()->isVisible()));
    };
    const int runs = std::max(1, bench.repeats / 4);
    quint64 nextRequest = 1;
    for (const int prompts : burstSizes) {
        const QString size = QLocale::c().toString(prompts);
        QList<double> arrive;
        QList<double> listedAfter;
        QList<double> close;
        const KeyedRows::Counts before = KeyedRows::counts();
        for (int run = 0; run < runs; ++run) {
            if (!page->isVisible() || !notch->isVisible())
                bench.fail(QStringLiteral("prompts: %1").arg(size), QStringLiteral("a view is not shown"));
            const quint64 firstRequest = nextRequest;
            nextRequest += quint64(prompts);
            const Burst arrival = runBurst(
                prompts,
                [&](int i) {
                    store.handlePermission(prompt(i), [](std::optional<PermissionDecision>) {}, firstRequest + i);
                },
                [&] { return store.permissions().size() == prompts && fullyListed(); });
            arrive.append(arrival.longestStallMs);
            const QString arrived = QStringLiteral("prompts: %1 arrived").arg(size);
            if (!arrival.settledMs)
                bench.fail(arrived, QStringLiteral("not every prompt was listed within %1 s").arg(settleLimitMs / 1000));
            else
                listedAfter.append(*arrival.settledMs);
            if (const QString problem = listProblem(page->permissionRows(), store.permissions()); !problem.isEmpty())
                bench.fail(arrived, QStringLiteral("the Sessions page: ") + problem);
            if (const QString problem = listProblem(notch->permissionCards(), store.permissions()); !problem.isEmpty())
                bench.fail(arrived, QStringLiteral("the notch: ") + problem);

            const Burst closing = runBurst(
                prompts, [&](int i) { store.permissionConnectionClosed(firstRequest + i); },
                [&] { return store.permissions().isEmpty() && fullyListed(); });
            close.append(closing.longestStallMs);
            if (!closing.settledMs || !page->permissionRows().isEmpty() || !notch->permissionCards().isEmpty())
                bench.fail(QStringLiteral("prompts: %1 closed").arg(size), QStringLiteral("rows stayed listed"));
        }
        const KeyedRows::Counts after = KeyedRows::counts();
        bench.report(QStringLiteral("prompts: %1 in 1 s arrive, longest stall").arg(size), stallBudgetMs, arrive);
        if (!listedAfter.isEmpty())
            bench.report(QStringLiteral("prompts: %1 in 1 s, all listed after").arg(size),
                         "how long a burst takes to list, shown for what it is", listedAfter);
        bench.report(QStringLiteral("prompts: %1 in 1 s close, longest stall").arg(size), stallBudgetMs, close);
        std::printf("%-48s %lld rows built, %lld put in place over %d runs\n",
                    qPrintable(QStringLiteral("prompts: %1 rows").arg(size)), after.made - before.made,
                    after.inserted - before.inserted, runs);
    }
    notch.reset();
    window.reset();
    BenchContext::settle();
}
