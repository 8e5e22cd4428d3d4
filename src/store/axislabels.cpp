/*
 * Picks the labels in one pass from the left; the last span is held out of the loop and appended
 * at the end.
 */
#include "store/axislabels.h"

#include <algorithm>

namespace AxisLabels {

QList<qsizetype> kept(const QList<Span> &spans, qsizetype stride, double gap)
{
    QList<qsizetype> result;
    const qsizetype n = spans.size();
    if (n == 0)
        return result;
    stride = std::max<qsizetype>(1, stride);
    const Span &last = spans[n - 1];
    for (qsizetype i = 0; i < n - 1; i += stride) {
        const Span &span = spans[i];
        // Ends the pass, which relies on the spans being sorted left to right.
        if (span.right + gap > last.left)
            break;
        if (!result.isEmpty() && span.left < spans[result.last()].right + gap)
            continue;
        result.append(i);
    }
    result.append(n - 1);
    return result;
}

} // namespace AxisLabels
