/*
 * Shows a glance at the current activity in two ears beside the notch. The icon, dots and
 * attention mark are child widgets, while the count, idle dot and product name are painted here. A
 * new glance, notch size or widget size leads to placeChildren, which sets the children's geometry
 * and visibility from the stored state. Painting reads that same state, so both setters also ask
 * for a repaint.
 */
#include "notch/notchcollapsedview.h"

#include "notch/activitydots.h"
#include "notch/attentionmark.h"
#include "store/spokenfigures.h"
#include "theme/agenticon.h"
#include "theme/ds.h"
#include "theme/themefont.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

namespace {
// --- style
constexpr qreal kLeftPadding = 6;
constexpr qreal kRightPadding = 8;
constexpr qreal kIconSize = 17;
constexpr qreal kIconSpacing = 6;
constexpr qreal kIdleDot = 6;
constexpr qreal kCountSize = 12;
constexpr qreal kCountOpacity = 0.85;
constexpr qreal kNameSize = 11;
constexpr qreal kNameOpacity = 0.6;
const QString kProductName = QStringLiteral("Tarnwick");
}

NotchCollapsedView::NotchCollapsedView(QWidget *parent)
    : QWidget(parent)
    , m_icon(new AgentIcon(AgentKind::claude, kIconSize, this))
    , m_dots(new ActivityDots(DS::green(), this))
    , m_mark(new AttentionMark(this))
{
    PaintedParts::install();
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(SpokenFigures::notchGlance(std::nullopt, false, SpokenFigures::GlanceMark::none, 0));
    for (QWidget *child : {static_cast<QWidget *>(m_icon), static_cast<QWidget *>(m_dots),
                           static_cast<QWidget *>(m_mark)}) {
        // Mouse events over a child go to this view instead, as if the child were not there.
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
        child->hide();
    }
}

void NotchCollapsedView::setGlance(const NotchGlance &glance)
{
    if (glance == m_glance)
        return;
    m_glance = glance;
    const auto mark = [&] {
        switch (glance.mark) {
        case NotchGlance::Mark::attention: return SpokenFigures::GlanceMark::attention;
        case NotchGlance::Mark::workingCount: return SpokenFigures::GlanceMark::workingCount;
        case NotchGlance::Mark::idleDot: return SpokenFigures::GlanceMark::idleDot;
        case NotchGlance::Mark::none: break;
        }
        return SpokenFigures::GlanceMark::none;
    }();
    // With closed ears no agent is passed on, so the spoken name doesn't mention an icon that
    // isn't shown.
    setAccessibleName(SpokenFigures::notchGlance(glance.earWidth > 0 ? glance.headlineAgent : std::nullopt,
                                                 glance.headlineWorking, mark, glance.workingCount));
    placeChildren();
    update();
}

void NotchCollapsedView::setNotch(const QSizeF &notchSize, bool hasNotch)
{
    if (notchSize == m_notchSize && hasNotch == m_hasNotch)
        return;
    m_notchSize = notchSize;
    m_hasNotch = hasNotch;
    placeChildren();
    update();
}

QSizeF NotchCollapsedView::contentSize() const
{
    // Both ears get the same width, which keeps the gap nearly centred. An earWidth of 50 adds 6 +
    // 100 + 8 = 114, so a 200 wide notch asks for 314; with closed ears the paddings go too.
    const qreal ears = m_glance.earWidth > 0 ? kLeftPadding + 2 * m_glance.earWidth + kRightPadding : 0;
    return QSizeF(m_notchSize.width() + ears, m_notchSize.height());
}

QRectF NotchCollapsedView::rightEar() const
{
    // Measured back from the widget's actual right edge, not from contentSize(), so the ear stays
    // at that edge while the width differs from the wanted one.
    return QRectF(width() - kRightPadding - m_glance.earWidth, 0, m_glance.earWidth, height());
}

void NotchCollapsedView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The name is centred in the widget, so its cached place is stale after a resize. A null
    // rectangle makes productNameRect() measure again.
    m_productNameRect = {};
    placeChildren();
}

// Safe to repeat: everything is worked out anew from the glance and the current size, and children
// that no longer apply are hidden.
void NotchCollapsedView::placeChildren()
{
    const bool ears = m_glance.earWidth > 0;
    const qreal middle = height() / 2.0;

    // Testing the agent here is what allows the dereference below. The dots in turn require the
    // icon, since they sit beside it.
    const bool icon = ears && m_glance.headlineAgent;
    if (icon) {
        m_icon->setAgent(*m_glance.headlineAgent);
        m_icon->setGeometry(QRectF(kLeftPadding, middle - kIconSize / 2, kIconSize, kIconSize).toRect());
    }
    m_icon->setVisible(icon);

    const bool dots = icon && m_glance.headlineWorking;
    if (dots) {
        const QSize size = m_dots->sizeHint();
        // The dots start at 6 + 17 + 6 = 29 from the left edge, centred vertically by their own
        // size hint.
        m_dots->setGeometry(QRectF(kLeftPadding + kIconSize + kIconSpacing, middle - size.height() / 2.0,
                                   size.width(), size.height()).toRect());
    }
    m_dots->setVisible(dots);

    const bool mark = m_glance.mark == NotchGlance::Mark::attention;
    if (mark) {
        const QSize size = m_mark->sizeHint();
        const QRectF ear = rightEar();
        m_mark->setGeometry(QRectF(ear.right() - size.width(), middle - size.height() / 2.0, size.width(),
                                   size.height()).toRect());
    }
    m_mark->setVisible(mark);
}

QRectF NotchCollapsedView::idleDotRect() const
{
    const QRectF ear = rightEar();
    return QRectF(ear.right() - kIdleDot, ear.center().y() - kIdleDot / 2, kIdleDot, kIdleDot);
}

QRectF NotchCollapsedView::productNameRect() const
{
    // Text and font are fixed, so the size of the widget is the one thing that can move this
    // rectangle; measuring once per size is enough.
    if (m_productNameRect.isNull()) {
        const QFontMetricsF metrics(ThemeFont::system(kNameSize, QFont::Medium));
        m_productNameRect = metrics.boundingRect(QRectF(rect()), Qt::AlignCenter, kProductName);
    }
    return m_productNameRect;
}

// Each step of the dots repaints the view under them: only what meets the
// repainted area is drawn, so a step shapes no text.
void NotchCollapsedView::paintEvent(QPaintEvent *event)
{
    const QRect dirty = event->rect();
    const QRectF ear = rightEar();
    // The aligned rectangle grows outwards to whole pixels, so a partly covered edge pixel still
    // counts as touched.
    const bool count = m_glance.mark == NotchGlance::Mark::workingCount && dirty.intersects(ear.toAlignedRect());
    const bool idleDot = m_glance.mark == NotchGlance::Mark::idleDot
                         && dirty.intersects(idleDotRect().toAlignedRect());
    // With a notch the test stops at the first operand and the name is never measured.
    const bool name = !m_hasNotch && dirty.intersects(productNameRect().toAlignedRect());
    if (!count && !idleDot && !name)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (count) {
        painter.setFont(ThemeFont::rounded(kCountSize, QFont::DemiBold));
        painter.setPen(DS::withOpacity(Qt::white, kCountOpacity));
        // Drawn against the ear's right edge, so extra digits extend to the left.
        painter.drawText(ear, Qt::AlignRight | Qt::AlignVCenter, QString::number(m_glance.workingCount));
    } else if (idleDot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(DS::blue());
        painter.drawEllipse(idleDotRect());
    }
    if (name) {
        painter.setFont(ThemeFont::system(kNameSize, QFont::Medium));
        painter.setPen(DS::withOpacity(Qt::white, kNameOpacity));
        painter.drawText(QRectF(rect()), Qt::AlignCenter, kProductName);
    }
}
