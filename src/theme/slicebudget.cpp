#include "theme/slicebudget.h"

#include <QCoreApplication>

#include <chrono>

namespace {
SliceBudget::Clock &sliceClock()
{
    static SliceBudget::Clock chosen;
    return chosen;
}

// A turn that began this long ago is over, whether or not the event loop
// has come round yet (its end may wait behind other events).
constexpr qint64 kTurnNs = 2 * SliceBudget::kBudgetNs;

// The budget of the turn in progress, shared by its slices.
struct Turn
{
    bool open = false;
    qint64 start = 0;
    bool spent = false;
    // Counts the turns, so that the end posted by one turn ends only that one.
    quint64 number = 0;
};

Turn &turn()
{
    static Turn current;
    return current;
}

void openTurn(qint64 start)
{
    Turn &t = turn();
    t.open = true;
    t.start = start;
    t.spent = false;
    const quint64 number = ++t.number;
    // Without an event loop every slice is a turn of its own.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        t.open = false;
        return;
    }
    QMetaObject::invokeMethod(app, [number] {
        if (turn().number == number)
            SliceBudget::endTurn();
    }, Qt::QueuedConnection);
}
} // namespace

void SliceBudget::setClock(Clock clock)
{
    sliceClock() = std::move(clock);
    endTurn();
}

void SliceBudget::endTurn()
{
    turn().open = false;
}

qint64 SliceBudget::now()
{
    if (const Clock &chosen = sliceClock())
        return chosen();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

SliceBudget::SliceBudget()
{
    const qint64 start = now();
    if (!turn().open || start - turn().start >= kTurnNs)
        openTurn(start);
}

bool SliceBudget::allows()
{
    if (m_spent)
        return false;
    Turn &t = turn();
    if (!m_stepped) {
        m_stepped = true;
        return true;
    }
    if (!t.spent)
        t.spent = now() - t.start >= kBudgetNs;
    m_spent = t.spent;
    return !m_spent;
}
