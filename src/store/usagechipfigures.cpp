#include "store/usagechipfigures.h"

#include <algorithm>
#include <cmath>

namespace UsageChipFigures {

QString percentText(double percent)
{
    if (!std::isfinite(percent))
        return QStringLiteral("\u2014%");
    // std::round rounds half away from zero; clamping first keeps -0.4 from reading "-0".
    const double whole = std::round(std::clamp(percent, 0.0, kMaxPercent));
    return QString::number(static_cast<int>(whole)) + u'%';
}

bool warnsAt(double percent, double warnAt)
{
    return std::isfinite(percent) && percent >= warnAt;
}

double budgetPercent(double cost, double budget)
{
    return budget > 0 ? cost / budget * 100 : 0;
}

} // namespace UsageChipFigures
