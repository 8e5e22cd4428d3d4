/*
 * Builds a rounded card surface whose one column has equal padding on all sides and no gaps
 * between its widgets.
 */
#include "theme/panelcard.h"

#include "theme/ds.h"

#include <QVBoxLayout>

#include <cmath>

namespace {
// --- style
constexpr qreal kRadius = 22;
} // namespace

PanelCard::PanelCard(qreal padding, QWidget *parent)
    : CozySurface(DS::card(), kRadius, parent), m_layout(new QVBoxLayout(this))
{
    // Layout margins are whole pixels: a padding of 14.5 becomes 15.
    const int p = int(std::lround(padding));
    m_layout->setContentsMargins(p, p, p, p);
    m_layout->setSpacing(0);
}

void PanelCard::addContent(QWidget *widget) { m_layout->addWidget(widget); }
