#pragma once

#include "core/workspace.h"

#include <QList>
#include <QRect>

namespace Tiling {

// The window frames of a workspace's `count` windows, in global screen
// coordinates (origin top left, y growing down). `screen` is the whole screen,
// `available` the part of it that panels and docks leave free.
//   Single: 0.6 × 0.7 of the free area, 40 in from its left and bottom edges,
//           each further window 30 to the right.
//   Side by side: equal columns. Stacked: equal rows, the first on top.
//   Grid: ceil(√n) columns and as many rows as needed, filled from the top left.
// Edges are truncated toward zero, so neighbouring frames share their edges.
QList<QRect> frames(ViewLayout layout, int count, const QRect &screen, const QRect &available);

} // namespace Tiling
