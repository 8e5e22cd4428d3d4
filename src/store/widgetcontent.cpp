/*
 * Builds what a desktop widget shows, as plain values taken from the store. compute branches on
 * the widget's kind: usage widgets get limit gauges and the month's cost, the others get the
 * content of one session. The store is read only in compute, widgetSession and sessionForPin;
 * forUsage and forSession work from their arguments alone, so the same input gives the same
 * content.
 */
#include "store/widgetcontent.h"

#include "core/format.h"
#include "core/textutil.h"
#include "store/appstore.h"
#include "store/sessionsfigures.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kHeaderChars = 28;
constexpr int kRowChars = 90;
// Codex reports its percentages unclamped: the text shows at most this much.
constexpr double kMaxPercentText = 9999;

const QString kDash = QStringLiteral("—");

// A chosen session that the store no longer finds is not an error: the widget falls back to the
// first active session, as it does when none was chosen. Without active sessions there is no
// value, and forSession then shows its "No session" state.
std::optional<AgentSession> widgetSession(const WidgetSpec &spec, const AppStore &store)
{
    if (spec.sessionId) {
        if (auto session = store.session(spec.sessionId))
            return session;
    }
    const QList<AgentSession> active = store.activeSessions();
    if (active.isEmpty())
        return std::nullopt;
    return active.first();
}

// The fallback is chosen after the text is reduced to one line, so a text that comes out empty is
// treated like a missing one. The fallback goes through the same length cut.
QString rowValue(const std::optional<QString> &text, const QString &fallback)
{
    const QString line = text ? TextUtil::oneLine(*text) : QString();
    return TextUtil::truncated(line.isEmpty() ? fallback : line, kRowChars);
}

// Only a working session shows its last message; in the other states the status word replaces it,
// so an old message doesn't look like current activity.
QString agentLine(const AgentSession &session)
{
    switch (session.status) {
    case SessionStatus::working:
        return rowValue(session.lastMessage, QStringLiteral("Thinking…"));
    case SessionStatus::needsYou:
    case SessionStatus::idle:
    case SessionStatus::done:
        return SessionsFigures::statusWord(session.status);
    }
    return {};
}

}

QString WidgetContent::description(WidgetKind kind)
{
    switch (kind) {
    case WidgetKind::todos:
        return QStringLiteral("The current session's task list with live checkmarks.");
    case WidgetKind::usage:
        return QStringLiteral("Claude and Codex limit windows plus month-to-date spend.");
    case WidgetKind::activity:
        return QStringLiteral("What the agent is doing right now: task, message and tool.");
    }
    return {};
}

QString WidgetContent::pinTitle(WidgetKind kind, const QList<WidgetSpec> &widgets)
{
    const bool pinned =
        std::any_of(widgets.begin(), widgets.end(), [kind](const WidgetSpec &widget) { return widget.kind == kind; });
    return pinned ? QStringLiteral("Pin another") : QStringLiteral("Pin to desktop");
}

// No value for a usage widget, which isn't bound to a session. For the other kinds it picks the
// first active session, the same one widgetSession falls back to.
std::optional<QString> WidgetContent::sessionForPin(WidgetKind kind, const AppStore &store)
{
    if (kind == WidgetKind::usage)
        return std::nullopt;
    const QList<AgentSession> active = store.activeSessions();
    if (active.isEmpty())
        return std::nullopt;
    return active.first().id;
}

QString WidgetContent::symbol(WidgetKind kind)
{
    switch (kind) {
    case WidgetKind::todos:
        return QStringLiteral("checklist");
    case WidgetKind::usage:
        return QStringLiteral("chart.bar.fill");
    case WidgetKind::activity:
        return QStringLiteral("waveform.path.ecg");
    }
    return {};
}

WidgetContent::Gauge WidgetContent::gauge(AgentKind agent, const QString &name, const LimitWindow &window,
                                          double warningPercent)
{
    Gauge g;
    g.agent = agent;
    g.name = name;
    g.window = window.label;
    // NaN has to go first: std::clamp would let it through, and the integer conversion below would
    // be undefined. The fill takes a fraction and the text whole percents cut downward, so 45.7
    // passes 0.457 to gaugeFill and shows "45%". In the text, -3 becomes "0%" and 12000 becomes
    // "9999%".
    const double percent = std::isnan(window.percent) ? 0 : window.percent;
    g.fill = LimitWindows::gaugeFill(percent / 100);
    g.warning = percent > warningPercent;
    // Clamped first: converting a huge double to an integer is undefined.
    const double shown = std::trunc(std::clamp(percent, 0.0, kMaxPercentText));
    g.percentText = QString::number(qint64(shown)) + u'%';
    return g;
}

WidgetContent WidgetContent::compute(const WidgetSpec &spec, const AppStore &store)
{
    if (spec.kind == WidgetKind::usage)
        return forUsage(store.claudeFiveHour(), store.codexWindows(), store.settings().limitWarningPercent,
                        Format::currency(store.monthTotals().cost));
    return forSession(spec.kind, widgetSession(spec, store));
}

WidgetContent WidgetContent::forUsage(const LimitWindow &claude, const QList<LimitWindow> &codex,
                                      double warningPercent, const QString &monthCost)
{
    WidgetContent c;
    c.kind = WidgetKind::usage;
    c.icon = symbol(c.kind);
    c.header = QStringLiteral("ACTIVE USAGE");
    c.gauges.append(gauge(AgentKind::claude, QStringLiteral("Claude"), claude, warningPercent));
    // With two Codex windows, the longer (secondary) one.
    if (!codex.isEmpty())
        c.gauges.append(gauge(AgentKind::codex, QStringLiteral("Codex"), codex.last(), warningPercent));
    c.monthCost = monthCost;
    return c;
}

// Without a session the result keeps its kind and icon but has no tasks, counter or rows;
// hasSession tells this apart from a session whose task list is empty.
WidgetContent WidgetContent::forSession(WidgetKind kind, const std::optional<AgentSession> &session)
{
    WidgetContent c;
    c.kind = kind;
    c.icon = symbol(kind);
    c.hasSession = session.has_value();
    c.header = session ? TextUtil::truncated(session->title, kHeaderChars) : QStringLiteral("No session");
    if (!session)
        return c;

    if (kind == WidgetKind::todos) {
        qsizetype completed = 0;
        for (const TodoItem &todo : session->todos) {
            // A status other than the two tested below stays `other`, yet the task is still listed
            // and counted in the total.
            Task task{todo.content, TaskState::other};
            if (todo.status == u"completed") {
                task.state = TaskState::completed;
                ++completed;
            } else if (todo.status == u"in_progress") {
                task.state = TaskState::inProgress;
            }
            c.tasks.append(task);
        }
        // One completed, one in progress and one other task give "1/3". An empty list leaves the
        // counter empty instead of showing "0/0".
        if (!c.tasks.isEmpty())
            c.counter = QString::number(completed) + u'/' + QString::number(c.tasks.size());
    } else if (kind == WidgetKind::activity) {
        c.rows = {
            {QStringLiteral("TASK"), rowValue(session->lastPrompt, kDash)},
            {QStringLiteral("AGENT"), agentLine(*session)},
            {QStringLiteral("TOOL"), rowValue(session->currentTool, kDash)},
        };
    }
    return c;
}
