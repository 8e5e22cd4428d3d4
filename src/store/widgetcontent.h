#pragma once

#include "core/agentkind.h"
#include "core/agentsession.h"
#include "core/widgetspec.h"

#include <QList>
#include <QString>

#include <optional>

class AppStore;
struct LimitWindow;

// Everything one desktop widget shows, worked out from the store at one
// moment. The view compares it with what it shows and repaints only on a
// difference.
struct WidgetContent
{
    enum class TaskState { completed, inProgress, other };
    struct Task {
        QString text;
        TaskState state = TaskState::other;
        bool operator==(const Task &) const = default;
    };
    struct Gauge {
        AgentKind agent = AgentKind::claude;
        QString name;       // "Claude", "Codex"
        QString window;     // the window's label, e.g. "5H"
        double fill = 0.02; // share of the track, 0.02 … 1
        bool warning = false;
        QString percentText; // "80%"
        bool operator==(const Gauge &) const = default;
    };
    struct Row {
        QString label;
        QString value;
        bool operator==(const Row &) const = default;
    };

    WidgetKind kind = WidgetKind::todos;
    QString icon;   // symbol name
    QString header; // title, "No session" or "ACTIVE USAGE"
    std::optional<QString> counter;
    bool hasSession = false;
    QList<Task> tasks;   // todos
    QList<Gauge> gauges; // usage
    QString monthCost;   // usage
    QList<Row> rows;     // activity, empty without a session

    bool operator==(const WidgetContent &) const = default;

    static WidgetContent compute(const WidgetSpec &spec, const AppStore &store);
    // The kind's symbol name ("checklist", "chart.bar.fill", "waveform.path.ecg").
    static QString symbol(WidgetKind kind);
    // What a widget of the kind shows, in a sentence.
    static QString description(WidgetKind kind);
    // "Pin another" when a widget of the kind is pinned, else "Pin to desktop".
    static QString pinTitle(WidgetKind kind, const QList<WidgetSpec> &widgets);
    // The session a new widget of the kind follows: none for the usage
    // gauges, else the first active session (none when there is none).
    static std::optional<QString> sessionForPin(WidgetKind kind, const AppStore &store);
    // The tasks or activity widget for a session (none: "No session").
    static WidgetContent forSession(WidgetKind kind, const std::optional<AgentSession> &session);
    static WidgetContent forUsage(const LimitWindow &claude, const QList<LimitWindow> &codex, double warningPercent,
                                  const QString &monthCost);
    static Gauge gauge(AgentKind agent, const QString &name, const LimitWindow &window, double warningPercent);
};
