/*
 * Draws the sidebar's rows in two layers. SidebarItem paints its tile, symbol, badge and title,
 * while SidebarList, the widget behind, paints the rounded backgrounds and the shadow from each
 * row's selectedAmount() and hoverAmount(). The setters move these amounts towards 0 or 1, by
 * animation or at once, and each step has to repaint both the row and the list around it. Pointer
 * moves are only reported through hoverChanged; a row takes on the hover look when its owner calls
 * setHovering().
 */
#include "dashboard/sidebaritem.h"

#include "theme/accessiblerole.h"
#include "theme/cozyshadoweffect.h"
#include "theme/ds.h"
#include "theme/shapes.h"
#include "theme/symbols.h"
#include "theme/themefont.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace {
// --- style
constexpr int kPreferredWidth = 200;
// Bounds the part of the list repainted on each animation step, so it has to grow if the shadow's
// blur or offset below does; otherwise old shadow edges could stay behind.
constexpr int kShadowReach = 12; // how far the selected row's shadow reaches past it
constexpr int kItemLeftInset = 6;
constexpr int kItemRightInset = 10;
constexpr int kItemSpacingInRow = 11;
constexpr qreal kItemRadius = 14;
constexpr qreal kHoverFillOpacity = 0.5;
constexpr qreal kHoverShift = 2;
constexpr int kHoverMs = 150;
constexpr Spring kSelectSpring{0.3, 0.8};
constexpr qreal kSelectedShadowOpacity = 0.06;
constexpr qreal kSelectedShadowBlur = 8;
constexpr qreal kSelectedShadowOffset = 3;
constexpr qreal kTileSide = 28;
constexpr qreal kTileRadius = 9;
constexpr qreal kIconSize = 13.5;
constexpr qreal kTitleSize = 14.5;
constexpr qreal kBadgeSize = 11.5;
constexpr QMarginsF kBadgePadding{7, 2, 7, 2};

QFont titleFont(bool selected)
{
    return ThemeFont::system(kTitleSize, selected ? QFont::DemiBold : QFont::Normal);
}

QFont badgeFont()
{
    return ThemeFont::rounded(kBadgeSize, QFont::DemiBold);
}

// The capsule is placed from the row's right edge and grows to the left. In a row 246 wide, a text
// 10 wide gives 10 + 7 + 7 = 24, starting at 246 - 10 - 24 = 212.
QRectF badgeRect(const QRectF &row, const QString &text)
{
    const QFontMetricsF metrics(badgeFont());
    const QSizeF size(metrics.horizontalAdvance(text) + kBadgePadding.left() + kBadgePadding.right(),
                      metrics.height() + kBadgePadding.top() + kBadgePadding.bottom());
    return QRectF(row.right() - kItemRightInset - size.width(), row.center().y() - size.height() / 2,
                  size.width(), size.height());
}
} // namespace

SidebarItem::SidebarItem(DashPage page, QWidget *parent)
    : QAbstractButton(parent)
    , m_page(page)
{
    setText(DashPages::rawValue(page));
    setAccessibleName(DashPages::rawValue(page));
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The rows are a group of radio buttons to screen readers: the current page's is checked.
    AccessibleRole::set(this, QAccessible::RadioButton);
    AccessibleRole::setChecked(this, false);
    // The background belongs to the list, so updating the row alone would leave it behind.
    // geometry() is already in the parent's coordinates, as its update() needs.
    const auto repaint = [this] {
        update();
        if (parentWidget())
            parentWidget()->update(geometry().adjusted(-kShadowReach, -kShadowReach, kShadowReach, kShadowReach));
    };
    m_selectMotion = new SpringAnimation(kSelectSpring, this);
    connect(m_selectMotion, &QVariantAnimation::valueChanged, this, [this, repaint](const QVariant &value) {
        // Stored as it comes, even if the spring runs past its target; both paintEvent() methods
        // clamp it before use.
        m_selectedAmount = value.toReal();
        repaint();
    });
    m_hoverMotion = new QVariantAnimation(this);
    m_hoverMotion->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_hoverMotion, &QVariantAnimation::valueChanged, this, [this, repaint](const QVariant &value) {
        m_hoverAmount = value.toReal();
        repaint();
    });
}

void SidebarItem::setSelected(bool selected, bool animated)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    AccessibleRole::setChecked(this, selected);
    const qreal target = selected ? 1 : 0;
    if (animated && isVisible()) {
        // Starts from the amount shown now, so a change in the middle of a spring goes on without
        // a jump.
        m_selectMotion->animateTo(m_selectedAmount, target);
    } else {
        // Stopped first, or a spring still running would overwrite the amount with its next value.
        m_selectMotion->stop();
        m_selectedAmount = target;
    }
    update();
    // Without an animation no valueChanged comes to repaint the list, so it is asked to here.
    if (parentWidget())
        parentWidget()->update();
}

void SidebarItem::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    const qreal target = hovering ? 1 : 0;
    if (isVisible()) {
        // Also starts from the amount shown now. The time scales with the slowdown: 150 ms at a
        // factor of 1, 300 ms at 2.
        Motion::restart(*m_hoverMotion, m_hoverAmount, target, int(kHoverMs * Motion::slowdown()));
    } else {
        m_hoverMotion->stop();
        m_hoverAmount = target;
    }
    update();
    if (parentWidget())
        parentWidget()->update();
}

void SidebarItem::setBadge(const std::optional<QString> &badge, const QString &accessibleName)
{
    // Checked apart from the badge and before the early return, because the words can change while
    // the drawn badge stays the same.
    if (accessibleName != this->accessibleName())
        setAccessibleName(accessibleName);
    if (badge == m_badge)
        return;
    m_badge = badge;
    update();
}

QSize SidebarItem::sizeHint() const
{
    return {kPreferredWidth, height};
}

void SidebarItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // SidebarList shifts the background by the same product, so content and background move as
    // one.
    painter.translate(kHoverShift * m_hoverAmount, 0);
    const QRectF row = rect();
    const qreal selected = std::clamp(m_selectedAmount, 0.0, 1.0);
    // Mixes each channel in a straight line, alpha included: from 0.4 to 1.0 at half selection
    // gives 0.7. The clamped amount keeps the result in the range fromRgbF() accepts.
    const auto blend = [selected](const QColor &from, const QColor &to) {
        return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * selected,
                                from.greenF() + (to.greenF() - from.greenF()) * selected,
                                from.blueF() + (to.blueF() - from.blueF()) * selected,
                                from.alphaF() + (to.alphaF() - from.alphaF()) * selected);
    };

    const QRectF tile(kItemLeftInset, (row.height() - kTileSide) / 2, kTileSide, kTileSide);
    if (selected > 0)
        painter.fillPath(Shapes::roundedRect(tile, kTileRadius), DS::withOpacity(DS::ink(), selected));
    QString symbol = DashPages::symbol(m_page);
    // Symbol and font weights follow m_selected and switch at once, since they have no steps
    // between; only the colours follow the animated amount.
    if (m_page == DashPage::overview && m_selected)
        symbol = QStringLiteral("house.fill");
    const QRectF icon(tile.center() - QPointF(kIconSize / 2, kIconSize / 2),
                      QSizeF(kIconSize, kIconSize));
    Symbols::paint(painter, symbol, icon, blend(DS::muted(), Qt::white), m_selected ? QFont::DemiBold : QFont::Normal);

    // The title may run to the row's inset, or to just before the badge if there is one. It starts
    // at 6 + 28 + 11 = 45.
    qreal titleRight = row.right() - kItemRightInset;
    if (m_badge) {
        const QRectF badge = badgeRect(row, *m_badge);
        const bool dark = m_page == DashPage::sessions;
        painter.fillPath(Shapes::capsule(badge), dark ? DS::ink() : DS::track());
        painter.setFont(badgeFont());
        painter.setPen(dark ? QColor(Qt::white) : DS::muted());
        painter.drawText(badge, Qt::AlignCenter | Qt::TextSingleLine, *m_badge);
        titleRight = badge.left() - kItemSpacingInRow;
    }
    const qreal titleLeft = tile.right() + kItemSpacingInRow;
    painter.setFont(titleFont(m_selected));
    painter.setPen(blend(DS::muted(), DS::text()));
    painter.drawText(QRectF(titleLeft, 0, titleRight - titleLeft, row.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

void SidebarItem::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    emit hoverChanged(m_page, true);
}

void SidebarItem::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    emit hoverChanged(m_page, false);
}

// A parent is painted before its children, so these shapes lie under the rows' content. Painting
// them here also lets the shadow pass a row's edges, where the row's own painting would be
// clipped.
void SidebarList::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const SidebarItem *item : std::as_const(items)) {
        const qreal selected = std::clamp(item->selectedAmount(), 0.0, 1.0), hover = item->hoverAmount();
        if (selected <= 0 && hover <= 0)
            continue;
        QRectF row = QRectF(item->geometry());
        row.translate(kHoverShift * hover, 0);
        const QPainterPath shape = Shapes::roundedRect(row, kItemRadius);
        // The shadow goes first, so that the fill covers the part of it under the row.
        if (selected > 0)
            paintSoftShadow(painter, row, kItemRadius, kSelectedShadowBlur, kSelectedShadowOffset,
                            kSelectedShadowOpacity * selected);
        // The stronger look wins instead of adding up: with hover at 1 and selection at 0.3 the
        // opacity is max(0.3, 0.5) = 0.5, and selection takes over once it passes that.
        painter.fillPath(shape, DS::withOpacity(DS::card(), std::max(selected, kHoverFillOpacity * hover)));
    }
}
