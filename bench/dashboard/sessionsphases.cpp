// The sessions page over 10,000 sessions: its first frame, a store change that
// moves one session (a hook's tool event, which reads no transcript), and a
// sort click.

#include "benchcontext.h"

#include "core/indexsnapshot.h"
#include "dashboard/sessions/sessionspage.h"
#include "dashboard/sessions/sessionstable.h"
#include "store/appstore.h"

#include <QJsonObject>
#include <QVBoxLayout>
#include <QWidget>

namespace {
// The phases share the benchmark's store, so the function swaps in a snapshot with synthetic
// sessions, measures, and puts a snapshot with the original buckets back for the phases that
// follow. The first frame is timed on a new window each run; the other two phases act on one page
// that stays open. Both flush the table and settle inside the timing, so deferred work counts
// towards the budget.
constexpr double firstFrameBudgetMs = 100;
constexpr double storeChangeBudgetMs = 10;
constexpr double sortBudgetMs = 30;
constexpr int sessionCount = 10000;

// The store's buckets with 10,000 Claude Code sessions over 400 days.
IndexSnapshot withSessions(const AppStore &store)
{
    IndexSnapshot snapshot;
    snapshot.buckets = store.buckets();
    const Date now = store.now();
    for (int i = 0; i < sessionCount; ++i) {
        FileSummary summary;
        summary.sessionId = QStringLiteral("bench-%1").arg(i);
        summary.firstPrompt = QStringLiteral("Task number %1").arg(i);
        summary.cwd = QStringLiteral("/src/project-%1").arg(i % 40);
        summary.model = QStringLiteral("claude-sonnet-4-5");
        // Starts are 400 * 86400 / 10000 = 3456 seconds apart, going back from 600 seconds ago. As
        // each session lasts 300 seconds, even the newest ends before now.
        summary.startedAt = now.addSeconds(-(i * 400.0 * 86400 / sessionCount) - 600);
        summary.updatedAt = summary.startedAt->addSeconds(300);
        summary.input = 1000 + i % 700;
        summary.output = 300 + i % 300;
        summary.cost = 0.01 * (i % 97);
        summary.path = QStringLiteral("/src/transcripts/bench-%1.jsonl").arg(i);
        snapshot.summaries.append(summary);
    }
    return snapshot;
}
} // namespace

void sessionsPhases(BenchContext &bench)
{
    AppStore &store = bench.store;
    // Held by value, because the store's list is replaced by the snapshots applied below.
    const QList<UsageBucket> buckets = store.buckets();
    store.applyIndexSnapshot(withSessions(store));

    bench.measure(QStringLiteral("sessions: 10,000 sessions, first frame"), firstFrameBudgetMs, [&] {
        auto *window = new QWidget;
        window->resize(bench.window.size());
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new SessionsPage(store, bench.desktop));
        window->show();
        BenchContext::settle();
        delete window;
    });

    auto *window = new QWidget;
    window->resize(bench.window.size());
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page = new SessionsPage(store, bench.desktop);
    layout->addWidget(page);
    window->show();
    BenchContext::settle();
    // findChild gives null when the page holds no such table, hence the checks before each use.
    SessionsTable *table = page->findChild<SessionsTable *>();

    int turn = 0;
    bench.measure(QStringLiteral("sessions: one session moves"), storeChangeBudgetMs, [&] {
        // Cycles through bench-500 to bench-699, so up to 200 runs in a row each touch a different
        // session. bench-500 began about 20 days ago.
        const QString id = QStringLiteral("bench-%1").arg(500 + turn++ % 200);
        store.handleHookEvent(QJsonObject{{"session_id", id},
                                          {"hook_event_name", "PreToolUse"},
                                          {"cwd", "/src/project-1"},
                                          {"tool_name", "Bash"},
                                          {"tool_input", QJsonObject{{"command", "make"}}}});
        if (table)
            table->flush();
        BenchContext::settle();
    });

    bench.measure(QStringLiteral("sessions: sort click"), sortBudgetMs, [&] {
        if (table) {
            table->clickSpend();
            table->flush();
        }
        BenchContext::settle();
    });

    // The page goes first, so it does not respond to the snapshot that follows. That one carries
    // no summaries, only the saved buckets.
    delete window;
    IndexSnapshot restored;
    restored.buckets = buckets;
    store.applyIndexSnapshot(std::move(restored));
}
