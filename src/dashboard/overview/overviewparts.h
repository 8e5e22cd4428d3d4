#pragma once

#include <QtGlobal>

class PanelCard;
class QWidget;

// Small pieces every overview card is built from.
namespace OverviewParts {
// Fills owner with a padded white card and returns it.
PanelCard *cardIn(QWidget *owner, qreal padding);
// A row holding a card's title on the left and an optional trailing widget on the right.
QWidget *titleRow(QWidget *parent, QWidget *title, QWidget *trailing = nullptr);
}
