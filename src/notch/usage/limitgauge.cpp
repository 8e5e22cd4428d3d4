/*
 * Turns a limit window's used percentage into the texts, bar share and colour flag that a gauge
 * shows.
 */
#include "notch/usage/limitgauge.h"

#include "core/format.h"
#include "core/textutil.h"

#include <cmath>

namespace {
const QString kNotANumber = QStringLiteral("—");
const QString kResetSkeleton = QStringLiteral("EEEjmm");
}

LimitGauge LimitGauge::of(const LimitWindow &window, double warningPercent, const QTimeZone &zone,
                          const QByteArray &icuLocale)
{
    const double remaining = 100 - window.percent;
    LimitGauge gauge;
    // Adding 0.0 turns a negative zero into a plain one: 100.4 % used leaves −0.4, which rounds to
    // −0 and would otherwise print with its sign.
    const QString number = std::isnan(remaining) ? kNotANumber : Format::fixed(std::round(remaining) + 0.0, 0);
    gauge.caption = TextUtil::joinedWords({window.label, number + QStringLiteral("% remaining")});
    if (window.estimated)
        gauge.caption += QStringLiteral(" · est.");
    if (window.resetsAt)
        gauge.resetText = Format::date(*window.resetsAt, kResetSkeleton, zone, icuLocale);
    gauge.fill = LimitWindows::gaugeFill(remaining / 100);
    // Compares the unrounded used share; NaN compares false and so gives no warning.
    gauge.warning = window.percent >= warningPercent;
    return gauge;
}
