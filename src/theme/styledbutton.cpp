/*
 * Draws capsule buttons from a ButtonStyle and tracks how far they are pressed. The pressed and
 * released signals reach pressChanged(), which takes m_press to 1 or 0, at once or along a spring.
 * The change asks for a repaint, and paintEvent() passes m_press to the static paint(), where it
 * sets scale and fill. The size hint and the painting measure with the same contentWidth(), so the
 * room asked for matches what is drawn.
 */
#include "theme/styledbutton.h"

#include "theme/ds.h"
#include "theme/focusring.h"
#include "theme/shapes.h"
#include "theme/symbols.h"
#include "theme/themefont.h"

#include <QFontMetricsF>
#include <QFocusEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// --- style
constexpr qreal kIconGap = 6;

// QFontInfo gives pixels also for a font set in points, where QFont::pixelSize() would return -1.
qreal iconSide(const ButtonStyle &style) { return QFontInfo(style.font).pixelSize(); }

qreal contentWidth(const ButtonStyle &style, const QString &text, const QString &symbol)
{
    const QFontMetricsF metrics(style.font);
    qreal w = text.isEmpty() ? 0 : metrics.horizontalAdvance(text);
    // The gap counts only between two parts: a text 40 wide with a 13 px symbol takes 40 + 13 + 6
    // = 59, the symbol alone 13.
    if (!symbol.isEmpty())
        w += iconSide(style) + (text.isEmpty() ? 0 : kIconGap);
    return w;
}
}

DarkButtonStyle::DarkButtonStyle()
{
    font = ThemeFont::system(13.5, QFont::DemiBold);
    foreground = Qt::white;
    fill = DS::ink();
    pressedFillOpacity = 0.8;
    pressedScale = 0.96;
    horizontalPadding = 16;
    height = 36;
    // Damping below 1 makes the press overshoot: m_press can pass 1 on the way down and fall below
    // 0 after the release.
    pressSpring = Spring{0.25, 0.6};
}

SoftButtonStyle::SoftButtonStyle()
{
    font = ThemeFont::system(13, QFont::Medium);
    foreground = DS::text();
    fill = DS::card();
    pressedFillOpacity = 0.6;
    pressedScale = 0.97;
    horizontalPadding = 14;
    height = 32;
    outlined = true;
}

StyledButton::StyledButton(const ButtonStyle &style, const QString &text, const QString &symbol, QWidget *parent)
    : QAbstractButton(parent), m_style(style), m_symbol(symbol), m_foreground(style.foreground)
{
    setText(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Focus comes by Tab; a click doesn't take it from where it is.
    setFocusPolicy(Qt::TabFocus);
    FocusRing::markDrawsOwn(this);
    // Without a spring m_pressAnimation stays null, which pressChanged() takes as the sign to
    // switch at once.
    if (m_style.pressSpring) {
        m_pressAnimation = new SpringAnimation(*m_style.pressSpring, this);
        connect(m_pressAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_press = value.toReal();
            update();
        });
    }
    connect(this, &QAbstractButton::pressed, this, [this] { pressChanged(true); });
    connect(this, &QAbstractButton::released, this, [this] { pressChanged(false); });
}

void StyledButton::setForeground(const QColor &color)
{
    // Painting uses this copy; the foreground in m_style stays as it was.
    m_foreground = color;
    update();
}

void StyledButton::pressChanged(bool down)
{
    const qreal target = down ? 1 : 0;
    if (m_pressAnimation) {
        // m_press counts as the start only when no motion runs. Otherwise the spring goes on from
        // its current value and speed, so a quick tap turns back without a jump.
        m_pressAnimation->animateTo(m_press, target);
    } else {
        m_press = target;
        update();
    }
}

void StyledButton::paint(QPainter &painter, const QRectF &rect, const ButtonStyle &style, const QString &text,
                         const QString &symbol, const QColor &foreground, qreal press)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // With pressedScale 0.96, a press of 0.5 gives 0.98, and a bounce to −0.1 gives 1.004,
    // slightly over full size.
    const qreal scale = 1 - (1 - style.pressedScale) * press;
    const QPointF centre = rect.center();
    // Moves the origin to the centre and back, so that the button shrinks towards its middle and
    // not its top left corner.
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);

    const QPainterPath shape = Shapes::capsule(rect);
    // The press springs back past rest: the scale may bounce, the fill stays at most whole.
    painter.fillPath(shape, DS::withOpacity(style.fill, 1 - (1 - style.pressedFillOpacity) * std::max(press, 0.0)));
    // A 1 px pen covers half a pixel on each side of its path; drawn 0.5 px further in, the
    // outline stays inside the capsule.
    if (style.outlined)
        painter.strokePath(Shapes::capsule(rect.adjusted(0.5, 0.5, -0.5, -0.5)), QPen(DS::border(), 1));

    const qreal width = contentWidth(style, text, symbol);
    // The content is centred as a whole. x is the left edge of the next part, and the symbol and
    // the text each move it on.
    qreal x = centre.x() - width / 2;
    const auto paintSymbol = [&] {
        const qreal side = iconSide(style);
        Symbols::paint(painter, symbol, QRectF(x, centre.y() - side / 2, side, side), foreground,
                       QFont::Weight(style.font.weight()));
        x += side + kIconGap;
    };
    if (!symbol.isEmpty() && !style.symbolAfterText)
        paintSymbol();
    if (!text.isEmpty()) {
        painter.setFont(style.font);
        painter.setPen(foreground);
        painter.drawText(QRectF(x, rect.top(), rect.right() - x, rect.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        x += QFontMetricsF(style.font).horizontalAdvance(text) + kIconGap;
    }
    if (!symbol.isEmpty() && style.symbolAfterText)
        paintSymbol();
    painter.restore();
}

QSize StyledButton::sizeHint() const
{
    const qreal w = contentWidth(m_style, text(), m_symbol) + 2 * m_style.horizontalPadding;
    return {int(std::ceil(w)), int(std::ceil(m_style.height))};
}

QSize StyledButton::minimumSizeHint() const { return sizeHint(); }

void StyledButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The capsule takes the widget's width but keeps the style's height, centred when the widget
    // is taller.
    const QRectF r(0, (height() - m_style.height) / 2, width(), m_style.height);
    paint(painter, r, m_style, text(), m_symbol, m_foreground, m_press);
    if (FocusRing::shows(this))
        FocusRing::paint(painter, Shapes::capsule(r.adjusted(FocusRing::kInset, FocusRing::kInset, -FocusRing::kInset,
                                                             -FocusRing::kInset)));
}

void StyledButton::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    // The focus ring is part of paintEvent(), so a change of focus needs a repaint.
    update();
}

void StyledButton::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    update();
}
