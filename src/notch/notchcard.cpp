/*
 * Stacks rows in a vertical layout over a painted glass background, whose highlight can change
 * later.
 */
#include "notch/notchcard.h"

#include "notch/glasscardbackground.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
// --- style
constexpr int kPadding = 12;
constexpr int kSpacing = 8;
constexpr qreal kRadius = 14;
}

NotchCard::NotchCard(std::optional<QColor> highlight, QWidget *parent)
    : QWidget(parent)
    , m_content(new QVBoxLayout(this))
    , m_highlight(std::move(highlight))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Takes offered width, while the height stays at the layout's size hint and so follows the
    // rows.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_content->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    m_content->setSpacing(kSpacing);
    m_content->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void NotchCard::addWidget(QWidget *row)
{
    m_content->addWidget(row);
}

void NotchCard::setHighlight(const std::optional<QColor> &highlight)
{
    // An unchanged highlight costs no repaint; the colour affects painting alone, so no new layout
    // is needed.
    if (m_highlight == highlight)
        return;
    m_highlight = highlight;
    update();
}

void NotchCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    GlassCardBackground{kRadius, m_highlight}.paint(painter, QRectF(rect()));
}
