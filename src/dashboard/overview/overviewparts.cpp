/*
 * Builds the frame and title row shared by the overview cards, leaving ownership to Qt's parent
 * tree.
 */
#include "dashboard/overview/overviewparts.h"

#include "theme/panelcard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace OverviewParts {

PanelCard *cardIn(QWidget *owner, qreal padding)
{
    // Installs the layout on owner, which must not have one yet, as Qt refuses a second.
    auto *outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new PanelCard(padding, owner);
    outer->addWidget(card);
    return card;
}

QWidget *titleRow(QWidget *parent, QWidget *title, QWidget *trailing)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    title->setParent(row);
    layout->addWidget(title);
    // Takes up the spare width, which pushes trailing to the right edge.
    layout->addStretch(1);
    if (trailing) {
        trailing->setParent(row);
        layout->addWidget(trailing);
    }
    return row;
}

} // namespace OverviewParts
