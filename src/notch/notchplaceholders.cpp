/*
 * Draws a card over the whole widget and then the tab's raw value centred on it, so the text lies
 * on top.
 */
#include "notch/notchplaceholders.h"

#include "notch/glasscardbackground.h"
#include "theme/ds.h"
#include "theme/themefont.h"

#include <QPainter>

namespace {
// --- style
constexpr int kTabHeight = 300;
constexpr qreal kCardRadius = 14;
constexpr qreal kTabTitleSize = 13;
}

NotchTabPlaceholder::NotchTabPlaceholder(NotchTab tab, QWidget *parent)
    : QWidget(parent)
    , m_tab(tab)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize NotchTabPlaceholder::sizeHint() const
{
    // Only the height counts: the Fixed vertical policy holds it at 300, while a width of 0 leaves
    // the layout to decide how wide the card gets.
    return QSize(0, kTabHeight);
}

void NotchTabPlaceholder::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    GlassCardBackground{kCardRadius, std::nullopt}.paint(painter, QRectF(rect()));
    painter.setFont(ThemeFont::system(kTabTitleSize, QFont::Medium));
    painter.setPen(DS::notchMuted());
    painter.drawText(QRectF(rect()), Qt::AlignCenter, NotchTabs::rawValue(m_tab));
}
