/*
 * Draws a label whose text is held twice, in QLabel and in a RollingText child that repaints it
 * during a roll, with painting switched between them.
 */
#include "theme/rollinglabel.h"

#include "theme/rollingtext.h"

#include <QPainter>

RollingLabel::RollingLabel(const QFont &font, const QColor &color, QWidget *parent)
    : QLabel(parent)
    , m_rolling(new RollingText(this))
{
    setTextFormat(Qt::PlainText);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, color);
    setPalette(palette);
}

void RollingLabel::rollTo(const QString &text)
{
    // QLabel needs the text too: its size hint and its settled drawing come from there.
    setText(text);
    m_rolling->setText(text);
}

bool RollingLabel::isRolling() const
{
    return m_rolling->isRolling();
}

void RollingLabel::paintEvent(QPaintEvent *event)
{
    if (!m_rolling->isRolling()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    m_rolling->paint(painter, contentsRect(), alignment());
}
