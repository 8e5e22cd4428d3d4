/*
 * Turns the pointer entering and leaving, and the button's pressed and released signals, into two
 * amounts from 0 to 1 that a subclass reads while painting. Hover passes through setHovered and
 * press through pressChanged; both either animate from the current amount or write the target
 * directly. Each new amount asks for a repaint, and hiding the button puts both back to rest.
 */
#include "notch/notchhoverbutton.h"

#include "core/textutil.h"
#include "theme/accessiblerole.h"
#include "theme/outsidetext.h"

namespace {
// --- style
constexpr int kHoverMs = 120;
}

NotchHoverButton::NotchHoverButton(const QString &symbol, std::optional<Spring> pressSpring, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // A button of our own interface, whose tooltip (its name again) is no description.
    AccessibleRole::set(this, QAccessible::Button);
    m_hoverAnimation.setDuration(kHoverMs);
    m_hoverAnimation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_hover = value.toReal();
        update();
    });
    if (pressSpring) {
        m_pressAnimation = new SpringAnimation(*pressSpring, this);
        connect(m_pressAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_press = value.toReal();
            update();
        });
    }
    connect(this, &QAbstractButton::pressed, this, [this] { pressChanged(true); });
    connect(this, &QAbstractButton::released, this, [this] { pressChanged(false); });
}

void NotchHoverButton::setSymbol(const QString &symbol)
{
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    update();
}

void NotchHoverButton::setTip(const QString &text)
{
    // The tip names the button for screen readers, unless it was named otherwise.
    if (accessibleName().isEmpty() || accessibleName() == m_tipName) {
        // Kept so that a later tip can replace this name; a name given elsewhere differs from
        // m_tipName and stays.
        m_tipName = TextUtil::withoutIsolates(OutsideText::oneLine(text));
        setAccessibleName(m_tipName);
    }
    setToolTip(OutsideText::toolTip(text));
}

void NotchHoverButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    setHovered(true);
}

void NotchHoverButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    setHovered(false);
}

void NotchHoverButton::hideEvent(QHideEvent *event)
{
    QAbstractButton::hideEvent(event);
    // Cleared along with the amount, or the equality check in setHovered would drop the next enter
    // event.
    m_hovered = false;
    m_hoverAnimation.stop();
    m_hover = 0;
    if (m_pressAnimation)
        m_pressAnimation->stop();
    m_press = 0;
}

void NotchHoverButton::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    const qreal target = hovered ? 1 : 0;
    if (!isVisible()) {
        m_hoverAnimation.stop();
        m_hover = target;
        update();
        return;
    }
    // Starts from the amount reached so far: a pointer that leaves at 0.4 eases back from 0.4
    // without a jump to 1.
    Motion::restart(m_hoverAnimation, m_hover, target, m_hoverAnimation.duration());
}

void NotchHoverButton::pressChanged(bool down)
{
    const qreal target = down ? 1 : 0;
    // Without a spring m_pressAnimation stays null, and the press amount takes its target at once,
    // as it does while hidden.
    if (m_pressAnimation && isVisible()) {
        m_pressAnimation->animateTo(m_press, target);
        return;
    }
    m_press = target;
    update();
}
