#pragma once

#include <QList>
#include <QString>

#include <functional>

class AppStore;
class DesktopActions;
class QWidget;

// What every phase of the dashboard benchmark gets: a store fed with the
// benchmark's buckets (not started: no index, listener or timers), a desktop
// that does nothing, and a top-level window at the dashboard's default size
// to put views in.
class BenchContext
{
public:
    BenchContext(AppStore &store, DesktopActions &desktop, QWidget &window, int repeats);

    AppStore &store;
    DesktopActions &desktop;
    QWidget &window;
    const int repeats;

    // Milliseconds of one call, measured `repeats` times after one warm-up;
    // prints the median and the worst against the budget.
    void measure(const QString &phase, double budgetMs, const std::function<void()> &run);
    // Prints the median and the worst of figures a phase measured itself against the budget
    // (none: printed for what it shows, with the reason in place of the budget).
    void report(const QString &phase, double budgetMs, QList<double> timesMs);
    void report(const QString &phase, const char *noBudgetBecause, QList<double> timesMs);
    // A phase found the views in a wrong state: printed, and the run fails.
    void fail(const QString &phase, const QString &what);
    // Runs pending events (posted deletions, layouts, paints) until none is left.
    static void settle();
    bool allWithinBudget() const { return m_ok; }

private:
    bool m_ok = true;
};

using BenchPhases = void (*)(BenchContext &);
