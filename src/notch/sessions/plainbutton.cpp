/*
 * Draws a text button with an optional symbol before its label, sized to fit both. The label lives
 * in m_label rather than in the base class's text, so an "&" is drawn as it is and makes no
 * shortcut. sizeHint() and paintEvent() add up the same widths and have to change together.
 */
#include "notch/sessions/plainbutton.h"

#include "core/textutil.h"
#include "theme/ds.h"
#include "theme/focusring.h"
#include "theme/symbols.h"
#include "theme/themefont.h"

#include <QPainter>

#include <cmath>

namespace {
// --- style
// Room around the label for the focus ring, which is drawn inside the button.
constexpr int kRingRoom = int(FocusRing::kWidth + 0.5) + 1;
constexpr int kExtraWidth = 2 * kRingRoom;
constexpr int kExtraHeight = 2 * kRingRoom;
constexpr qreal kSymbolScale = 1.1; // the symbol's side, in units of the font size
constexpr qreal kGap = 5;
constexpr qreal kHoverOpacity = 1.0, kRestOpacity = 0.85;
}

PlainButton::PlainButton(const QString &symbol, const QString &text, const QFont &font, const QColor &color,
                         QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_label(text)
    , m_color(color)
{
    setFont(font);
    setAccessibleName(TextUtil::withoutIsolates(text));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void PlainButton::setLabel(const QString &text)
{
    // PermissionCard sets the label at each resize of its text, mostly to the same words;
    // returning here spares a new layout each time.
    if (m_label == text)
        return;
    m_label = text;
    setAccessibleName(TextUtil::withoutIsolates(text));
    updateGeometry();
    update();
}

QSize PlainButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    qreal width = metrics.horizontalAdvance(m_label);
    // With a font of 10 pixels the symbol adds 10 * 1.1 + 5 = 16 to the label's width.
    if (!m_symbol.isEmpty())
        width += ThemeFont::pixelSize(font()) * kSymbolScale + kGap;
    return QSize(int(std::ceil(width)) + kExtraWidth, int(std::ceil(metrics.height())) + kExtraHeight);
}

QSize PlainButton::minimumSizeHint() const
{
    // The label is painted without eliding, so a layout must not squeeze it below its full size.
    return sizeHint();
}

void PlainButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = DS::withOpacity(m_color, m_hovered || isDown() ? kHoverOpacity : kRestOpacity);
    qreal x = kRingRoom;
    if (!m_symbol.isEmpty()) {
        const qreal side = ThemeFont::pixelSize(font()) * kSymbolScale;
        Symbols::paint(painter, m_symbol, QRectF(x, (height() - side) / 2, side, side), color);
        x += side + kGap;
    }
    painter.setFont(font());
    painter.setPen(color);
    painter.drawText(QRectF(x, 0, width() - x - kRingRoom, height()), Qt::AlignLeft | Qt::AlignVCenter, m_label);
}

// Hover is tracked by hand, and update() is needed because paintEvent() picks the opacity from
// this flag.
void PlainButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PlainButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
