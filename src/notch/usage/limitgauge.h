#pragma once

#include "store/limitwindows.h"

#include <QByteArray>
#include <QString>
#include <QTimeZone>

// What one gauge of the usage tab's limit cards shows of a limit window.
struct LimitGauge
{
    QString caption;   // "5H 58% remaining · est."
    QString resetText; // the reset time as "Wed 9:05 PM" in the zone and locale; empty without one
    double fill = 1;   // share of the track, the remaining share held to 0.02 … 1
    bool warning = false; // used share at or above the warning threshold: orange, else green

    bool operator==(const LimitGauge &) const = default;

    // The remaining percent is 100 − percent, rounded half away from zero and
    // printed from the double (Codex reports shares beyond 0 … 100 as they are);
    // a share that is not a number reads "—".
    static LimitGauge of(const LimitWindow &window, double warningPercent, const QTimeZone &zone,
                         const QByteArray &icuLocale);
};
