#include "theme/slicebudget.h"

#include <chrono>

namespace {
SliceBudget::Clock &sliceClock()
{
    static SliceBudget::Clock chosen;
    return chosen;
}
} // namespace

void SliceBudget::setClock(Clock clock)
{
    sliceClock() = std::move(clock);
}

qint64 SliceBudget::now()
{
    if (const Clock &chosen = sliceClock())
        return chosen();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

SliceBudget::SliceBudget() : m_start(now()) {}

bool SliceBudget::allows()
{
    if (m_spent)
        return false;
    if (!m_stepped) {
        m_stepped = true;
        return true;
    }
    m_spent = now() - m_start >= kBudgetNs;
    return !m_spent;
}
