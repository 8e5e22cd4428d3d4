#pragma once

#include <QList>

// Which labels of a chart's x axis to draw so that no two overlap.
namespace AxisLabels {

// A label's place along the axis, in pixels.
struct Span
{
    double left = 0;
    double right = 0;
};

// The indices of the spans to draw, in order: every stride-th span from the
// first, each dropped when it would come closer than gap to the one kept
// before it or to the last span. The last span is always kept.
QList<qsizetype> kept(const QList<Span> &spans, qsizetype stride, double gap);

} // namespace AxisLabels
