/*
 * Draws one elided line of text in a filled capsule and keeps its accessible texts in step with
 * it. Changes of text, spoken words and width go through publishText(), because the description
 * depends on whether shownText() is cut at the present width. Colours and presence only ask for a
 * repaint.
 */
#include "theme/capsulelabel.h"

#include "core/textutil.h"
#include "theme/shapes.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

CapsuleLabel::CapsuleLabel(const QString &text, const QFont &font, const QMarginsF &padding,
                           const QColor &textColor, const QColor &fill, QWidget *parent)
    : QWidget(parent), m_text(text), m_font(font), m_padding(padding), m_textColor(textColor), m_fill(fill)
{
    PaintedParts::install();
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    publishText();
}

QString CapsuleLabel::shownText() const
{
    const QFontMetricsF metrics(m_font);
    // The half pixel of slack keeps a text that just fits from being cut by a rounding difference.
    return metrics.elidedText(m_text, Qt::ElideRight, QRectF(rect()).marginsRemoved(m_padding).width() + 0.5);
}

bool CapsuleLabel::isElided() const { return shownText() != m_text; }

void CapsuleLabel::setSpokenText(const QString &spoken)
{
    if (spoken == m_spoken)
        return;
    m_spoken = spoken;
    publishText();
}

void CapsuleLabel::publishText()
{
    // The name is the whole text; a cut text says what is shown instead.
    setAccessibleName(TextUtil::withoutIsolates(m_spoken.isEmpty() ? m_text : m_spoken));
    setAccessibleDescription(isElided() ? TextUtil::withoutIsolates(shownText()) : QString());
}

void CapsuleLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width can cut the text or show it whole again, which changes the description.
    publishText();
}

void CapsuleLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    publishText();
    // The size hint follows the text, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void CapsuleLabel::setColors(const QColor &textColor, const QColor &fill)
{
    m_textColor = textColor;
    m_fill = fill;
    update();
}

void CapsuleLabel::setPresence(qreal presence)
{
    if (presence == m_presence)
        return;
    m_presence = presence;
    update();
}

QSize CapsuleLabel::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    const qreal w = metrics.horizontalAdvance(m_text) + m_padding.left() + m_padding.right();
    const qreal h = metrics.height() + m_padding.top() + m_padding.bottom();
    // Rounded up so the text is not cut at its own hint: 40.2 of text with 8 on each side is 56.2,
    // giving 57.
    return {int(std::ceil(w)), int(std::ceil(h))};
}

QSize CapsuleLabel::minimumSizeHint() const
{
    const QFontMetricsF metrics(m_font);
    const qreal w = metrics.horizontalAdvance(QStringLiteral("…")) + m_padding.left() + m_padding.right();
    return {int(std::ceil(w)), sizeHint().height()};
}

void CapsuleLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    if (m_presence < 1) {
        constexpr qreal kEntryScale = 0.9;
        // At presence 0.5 the scale is 0.9 + 0.1 × 0.5 = 0.95, drawn at half opacity.
        const qreal scale = kEntryScale + (1 - kEntryScale) * m_presence;
        painter.setOpacity(m_presence);
        // Scaling works about the origin, so the centre is moved there and back to stay in place.
        painter.translate(r.center());
        painter.scale(scale, scale);
        painter.translate(-r.center());
    }
    painter.fillPath(Shapes::capsule(r), m_fill);
    painter.setFont(m_font);
    painter.setPen(m_textColor);
    painter.drawText(r.marginsRemoved(m_padding), Qt::AlignCenter | Qt::TextSingleLine, shownText());
}
