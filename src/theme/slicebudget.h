#pragma once

#include <QtGlobal>

#include <functional>

// One frame's work. A view that has much to build (the rows of a burst)
// builds while the slice's budget lasts and leaves the rest to the next turn
// of the event loop, so the window keeps painting and answering between
// slices. The budget is time on a clock, not a count: a slow row takes its
// share.
//
// Several views slice in the same turn (the notch's cards, the Sessions
// page's rows, the deletion of the rows that went), and the turn also
// paints: the slices of one turn share one budget, so that a turn builds
// about one slice's worth in total, however many views have work. Each
// slice still takes its first step (one row), so that every view gets
// somewhere in every turn and one shown anew is never left empty. A turn
// ends when the event loop comes round again (the event the turn's first
// slice posts is delivered), or at the latest two budgets after it began:
// that event may wait behind many others (a screen reader's), and slices
// that kept to a turn long over would list a burst ever more slowly.
class SliceBudget
{
public:
    static constexpr qint64 kBudgetNs = 5'000'000;

    // Nanoseconds on a steady clock.
    using Clock = std::function<qint64()>;
    // The clock of every slice (tests stand in their own; empty: the steady clock).
    static void setClock(Clock clock);
    // The turn is over: the next slice starts a budget of its own. The event
    // loop ends each turn by itself; tests that run turns by hand call it.
    static void endTurn();

    // The slice starts now, within the turn's budget.
    SliceBudget();

    // Whether one more step fits: the slice's first always, later ones while
    // the turn's budget lasts. Once refused, every later step is refused too.
    bool allows();
    // Whether a step was refused: what is left waits for the next slice.
    bool isSpent() const { return m_spent; }

private:
    static qint64 now();

    bool m_stepped = false;
    bool m_spent = false;
};
