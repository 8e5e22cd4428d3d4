#pragma once

#include "theme/plainlabel.h"

#include <QColor>
#include <QFont>
#include <QString>

class PanelCard;
class QLabel;
class QWidget;

// Small pieces every overview card is built from.
namespace OverviewParts {
// The theme's plain-text label, under the short name the cards use.
inline constexpr auto *label = &plainLabel;
// Fills owner with a padded white card and returns it.
PanelCard *cardIn(QWidget *owner, qreal padding);
// A row holding a card's title on the left and an optional trailing widget on the right.
QWidget *titleRow(QWidget *parent, QWidget *title, QWidget *trailing = nullptr);
}
