#pragma once

#include <QList>

class QWidget;

// Puts the Tab order of a page's areas (cards) in the order the eye reads
// them, whatever order their controls were made in (rows made later by a
// refresh come last otherwise): after `anchor`, the Tab stops of each area
// in turn, within an area from top to bottom and left to right.
namespace FocusOrder {

void follow(QWidget *anchor, const QList<QWidget *> &areas);

// The last Tab stop below area in the present Tab order (area itself when none).
QWidget *lastStop(QWidget *area);

// The Tab stops below area, as follow() orders them.
QList<QWidget *> stops(QWidget *area);

} // namespace FocusOrder
