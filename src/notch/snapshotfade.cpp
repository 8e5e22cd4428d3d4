#include "notch/snapshotfade.h"

#include "theme/spring.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {
QVariantAnimation *easedFade(const SnapshotFade::Timing &timing, bool in)
{
    auto *motion = new QVariantAnimation;
    motion->setStartValue(in ? 0.0 : 1.0);
    motion->setEndValue(in ? 1.0 : 0.0);
    motion->setDuration(int(timing.durationMs * Motion::slowdown()));
    motion->setEasingCurve(timing.curve);
    return motion;
}
} // namespace

SnapshotFade *SnapshotFade::fadeIn(QWidget *target, const Timing &timing, const QPixmap &snapshot)
{
    return new SnapshotFade(target, timing, true, snapshot.isNull() ? target->grab() : snapshot);
}

SnapshotFade *SnapshotFade::fadeOut(QWidget *target, const Timing &timing)
{
    return new SnapshotFade(target, timing, false, target->grab());
}

SnapshotFade::SnapshotFade(QWidget *target, const Timing &timing, bool in, const QPixmap &snapshot)
    : PictureFade(target->parentWidget(), target->geometry(), easedFade(timing, in))
    , m_target(in ? target : nullptr)
    , m_timing(timing)
{
    if (in) {
        target->hide();
        connect(target, &QObject::destroyed, this, &SnapshotFade::finish);
    }
    setPicture(snapshot);
    // The snapshot looks like the live widget, so it must act like it: a
    // press on it ends the fade first, and the window then hands the press to
    // the live widget now under the pointer.
    if (QWindow *handle = window()->windowHandle())
        handle->installEventFilter(this);
    show();
    raise();
}

void SnapshotFade::stepTo(qreal elapsedMs)
{
    if (!isRunning())
        return;
    const qreal slowdown = Motion::slowdown();
    const qreal time = elapsedMs - m_timing.delayMs * slowdown;
    if (time >= m_timing.durationMs * slowdown) {
        finish();
        return;
    }
    fadeMotion().setCurrentTime(int(std::max<qreal>(time, 0)));
}

void SnapshotFade::setFooter(int top, qreal anchor)
{
    m_footerTop = top;
    m_footerAnchor = anchor;
    update();
}

void SnapshotFade::followBottom(qreal bottom)
{
    if (m_footerTop < 0 || bottom - m_footerAnchor == m_footerShift)
        return;
    m_footerShift = bottom - m_footerAnchor;
    update();
}

QRect SnapshotFade::footerRect() const
{
    if (m_footerTop < 0)
        return {};
    return QRect(0, m_footerTop + int(std::lround(m_footerShift)), width(), height() - m_footerTop).translated(pos());
}

void SnapshotFade::paintEvent(QPaintEvent *event)
{
    if (m_footerTop < 0 || m_footerShift == 0) {
        PictureFade::paintEvent(event);
        return;
    }
    if (opacity() <= 0)
        return;
    // The rows above the footer where they are, down to where the footer is
    // drawn now; of each only what the repaint needs. The footer's own rows
    // are mostly see-through (a bar floating on the glass): body rows left
    // under a footer moved up would show through it.
    const QPixmap &shot = picture();
    const qreal ratio = shot.devicePixelRatio();
    const int shift = int(std::lround(m_footerShift));
    const QRect body(0, 0, width(), std::clamp(m_footerTop + std::min(shift, 0), 0, height()));
    const QRect footer = QRect(0, m_footerTop, width(), height() - m_footerTop).translated(0, shift);
    QPainter painter(this);
    painter.setOpacity(opacity());
    const auto draw = [&](const QRect &place, int sourceShift) {
        const QRect target = place & event->rect();
        if (target.isEmpty())
            return;
        const QRectF source(QPointF(target.left(), target.top() - sourceShift) * ratio, QSizeF(target.size()) * ratio);
        painter.drawPixmap(target, shot, source);
    };
    draw(body, 0);
    draw(footer, shift);
}

void SnapshotFade::ended()
{
    if (m_target)
        m_target->show();
}

bool SnapshotFade::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (isRunning() && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)) {
        const QPointF inWindow = static_cast<QMouseEvent *>(event)->position();
        if (rect().contains(mapFrom(window(), inWindow.toPoint())))
            finish();
    }
    // Keys typed while a look fades in (Tab right after the panel opened by
    // keyboard) go to the live look, which takes the focus as it shows: none
    // is lost to the picture.
    if (isRunning() && m_target && type == QEvent::KeyPress)
        finish();
    return QWidget::eventFilter(watched, event);
}
