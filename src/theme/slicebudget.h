#pragma once

#include <QtGlobal>

#include <functional>

// One frame's work. A view that has much to build (the rows of a burst)
// builds while the slice's budget lasts and leaves the rest to the next turn
// of the event loop, so the window keeps painting and answering between
// slices. The budget is time on a clock, not a count: a slow row takes its
// share. A slice always allows one step, so every slice gets somewhere.
//
// Several views slice in the same turn (the notch's cards, the Sessions
// page's rows), and the turn also paints; what comes in meanwhile (a key, a
// socket) may wait two turns before it is answered. The budget is kept small
// enough that all of it stays well within 50 ms.
class SliceBudget
{
public:
    static constexpr qint64 kBudgetNs = 5'000'000;

    // Nanoseconds on a steady clock.
    using Clock = std::function<qint64()>;
    // The clock of every slice (tests stand in their own; empty: the steady clock).
    static void setClock(Clock clock);

    // The slice starts now.
    SliceBudget();

    // Whether one more step fits: the first always, later ones while the
    // budget lasts. Once refused, every later step is refused too.
    bool allows();
    // Whether a step was refused: what is left waits for the next slice.
    bool isSpent() const { return m_spent; }

private:
    static qint64 now();

    qint64 m_start;
    bool m_stepped = false;
    bool m_spent = false;
};
