/*
 * Paints a still pixmap over part of a parent while an animation's values drive its opacity. The
 * animation ending, the widget being hidden and a direct call all lead to finish(), which does its
 * work once and leaves the deletion to the event loop.
 */
#include "theme/picturefade.h"

#include <QPaintEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace {
void drawPiece(QPainter &painter, const QRect &area, const QPixmap &picture)
{
    // The source rectangle is in the pixmap's own pixels: at a ratio of 2, the area at (10, 5)
    // sized 20x10 is read from (20, 10) at 40x20.
    const qreal ratio = picture.devicePixelRatio();
    painter.drawPixmap(area, picture, QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
}
} // namespace

PictureFade::PictureFade(QWidget *parent, const QRect &area, QVariantAnimation *motion)
    : QWidget(parent)
    , m_motion(motion)
{
    m_motion->setParent(this);
    m_opacity = std::clamp(m_motion->startValue().toReal(), 0.0, 1.0);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(area);
    connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = std::clamp(value.toReal(), 0.0, 1.0);
        update();
    });
    connect(m_motion, &QAbstractAnimation::finished, this, &PictureFade::finish);
}

void PictureFade::finish()
{
    if (m_done)
        return;
    // Set before the rest, since hide() brings hideEvent() back into here and ended() must run
    // only once.
    m_done = true;
    m_motion->stop();
    ended();
    hide();
    deleteLater();
}

void PictureFade::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    finish();
}

void PictureFade::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (!m_under.isNull())
        drawPiece(painter, event->rect(), m_under);
    if (m_opacity <= 0 || m_picture.isNull())
        return;
    painter.setOpacity(m_opacity);
    drawPiece(painter, event->rect(), m_picture);
}
