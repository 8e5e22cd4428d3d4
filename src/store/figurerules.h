#pragma once

#include "store/analytics.h"

#include <QString>

// The number rules every page's figures share: a cache hit rate, a change
// against an earlier period, a whole number and a percentage of progress.
namespace FigureRules {

// cacheRead / (input + cacheRead + cacheWrite) × 100, 0 without such tokens.
double cacheHitRate(const Totals &totals);
// (current − previous) / previous × 100; 100 from nothing to something; else 0.
double changePercent(double previous, double current);
// (current − previous) ÷ previous × 100 when previous > 0, else 0: after a
// period without any the change reads 0, never infinite.
double changeOrZero(double previous, double current);
// A change as it is shown after its arrow: |value| with no decimal from 10
// on, else one decimal, then suffix ("19%", "5.7 pts").
QString changeText(double value, const QString &suffix);
// progress × 100 rounded half away from zero, then "%"; non-finite or huge
// progress is held to the 64-bit range.
QString percentText(double progress);
// A Double truncated toward zero and held to the 64-bit range (NaN gives 0).
qint64 integerOf(double value);

} // namespace FigureRules
