// Sessions tab: 50 live sessions and 20 waiting prompts on screen; one hook
// event moves one session. Measures what the tab spends on the GUI thread to
// follow that change, and checks that no card was built anew.

#include "silentdesktop.h"
#include "benchphase.h"

#include "desktop/desktopactions.h"
#include "notch/sessions/permissioncard.h"
#include "notch/sessions/sessioncard.h"
#include "notch/sessions/sessionstab.h"
#include "store/appstore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Falls back only when the name is absent or is the last argument; a value that isn't a number
// becomes 0 through toInt.
int option(const QStringList &arguments, const QString &name, int fallback)
{
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toInt() : fallback;
}

// Takes its values by copy, so sorting leaves the caller's order alone. The index is clamped
// because p = 1.0 would land one past the end: with 300 values, 0.5 picks index 150 and 1.0 gives
// 300, cut to 299, the maximum. An empty list, as with --changes 0, yields 0.
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

} // namespace

bool benchSessionsTab(const QStringList &arguments)
{
    const int changes = option(arguments, "--changes", 300);
    AppStoreEnvironment environment = AppStoreEnvironment::system();
    Date now = Date::now();
    // Captured by reference, so assigning to now moves the store's time without any waiting. now
    // is declared before the store and therefore outlives it.
    environment.clock = [&now] { return now; };
    // Empty scans keep the machine's own processes and routes out of the figures.
    environment.scanRoutes = [] { return QList<AgentRoutes>(); };
    environment.scanProcesses = [] { return ProcessScan(); };
    AppStore store(environment);

    const auto event = [&](int session, const char *name, const QString &tool = {}) {
        QJsonObject payload{{"session_id", QString("live-%1").arg(session)}, {"hook_event_name", name},
                            {"cwd", QString("/src/project-%1").arg(session)}, {"prompt", "Make the build green"}};
        if (!tool.isEmpty()) {
            payload.insert("tool_name", "Bash");
            payload.insert("tool_input", QJsonObject{{"command", tool}});
        }
        store.handleHookEvent(payload);
    };
    for (int i = 0; i < 50; ++i) {
        now = now.addSeconds(1);
        event(i, "UserPromptSubmit");
    }
    for (int i = 0; i < 20; ++i) {
        // The asking- ids are distinct from the live- ones, so these prompts belong to none of the
        // 50 sessions above.
        QJsonObject payload{{"session_id", QString("asking-%1").arg(i)}, {"cwd", "/src/web"}, {"tool_name", "Bash"},
                            {"tool_input", QJsonObject{{"command", QString("make target-%1").arg(i)}}}};
        store.handlePermission(payload, [](std::optional<PermissionDecision>) {});
    }

    SilentDesktop desktop;
    SessionsTab tab(store, desktop);
    tab.resize(612, 380);
    tab.show();
    // The sessions the changes move come to the top once, with cards of their own.
    for (int i = 0; i < 4; ++i) {
        now = now.addSeconds(1);
        event(i, "PreToolUse", "npm ci");
    }
    // Drains the work queued by the set-up, so the card lists and the recompute count below start
    // from a settled tab.
    QApplication::processEvents();
    const QList<SessionCard *> sessionsBefore = tab.sessionCards();
    const QList<PermissionCard *> promptsBefore = tab.permissionCards();

    std::vector<double> costs;
    costs.reserve(size_t(changes));
    const int recomputesBefore = tab.recomputeCount();
    for (int i = 0; i < changes; ++i) {
        now = now.addSeconds(1);
        // Alternate sessions near the top so the change shows in the tab.
        event(i % 4, "PreToolUse", QString("npm run test -- --shard=%1").arg(i));
        // Started after the event was handed over, so the store's synchronous handling is left out
        // and only the work queued in the event loop is timed.
        QElapsedTimer timer;
        timer.start();
        QApplication::processEvents(); // the tab's one queued recompute
        costs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    // Compares card pointers regardless of order: cards may swap places, but one that was
    // replaced, added or dropped makes the sets differ.
    const auto sameSet = [](auto a, auto b) {
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        return a == b;
    };
    const bool kept = sameSet(sessionsBefore, tab.sessionCards()) && sameSet(promptsBefore, tab.permissionCards());
    const int recomputes = tab.recomputeCount() - recomputesBefore;
    std::printf("sessions tab, 50 live sessions, 20 prompts, %d changes of one session:\n", changes);
    std::printf("  GUI-thread cost per change: median %.3f ms, p95 %.3f ms, max %.3f ms\n", percentile(costs, 0.5),
                percentile(costs, 0.95), percentile(costs, 1.0));
    std::printf("  recomputes: %d, cards kept: %s (%lld session cards, %lld prompt cards)\n", recomputes,
                kept ? "all" : "NO", qlonglong(tab.sessionCards().size()), qlonglong(tab.permissionCards().size()));
    // Passes only with exactly one recompute per change, so both a missed update and a doubled one
    // fail the phase.
    return kept && recomputes == changes;
}
