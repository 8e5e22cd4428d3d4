#include "theme/panelcard.h"

#include "theme/ds.h"

#include <QVBoxLayout>

#include <cmath>

PanelCard::PanelCard(qreal padding, QWidget *parent)
    : CozySurface(DS::card(), 22, parent), m_layout(new QVBoxLayout(this))
{
    const int p = int(std::lround(padding));
    m_layout->setContentsMargins(p, p, p, p);
    m_layout->setSpacing(0);
}

void PanelCard::addContent(QWidget *widget) { m_layout->addWidget(widget); }
