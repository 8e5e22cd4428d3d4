#pragma once

#include <QString>

// What the notch header's usage chips read: a limit window's or the month's
// share as a whole percentage, and whether it warns.
namespace UsageChipFigures {

// Above this a percentage reads as this: the chip stays small and no value,
// however large, reaches an integer conversion.
constexpr double kMaxPercent = 9999;

// "42%": clamped to 0…kMaxPercent, then rounded half away from zero; "—%"
// for a value that is not a number or infinite.
QString percentText(double percent);
// The unrounded value at or above the threshold.
bool warnsAt(double percent, double warnAt);
// Spending as a share of the budget; 0 without a budget.
double budgetPercent(double cost, double budget);

} // namespace UsageChipFigures
