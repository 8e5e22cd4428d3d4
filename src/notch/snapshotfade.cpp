#include "notch/snapshotfade.h"

#include "theme/spring.h"

#include <QLayout>
#include <QMouseEvent>
#include <QTimer>
#include <QVariantAnimation>
#include <QWindow>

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
    return new SnapshotFade(target, timing, true, snapshot);
}

SnapshotFade *SnapshotFade::fadeOut(QWidget *target, const Timing &timing)
{
    return new SnapshotFade(target, timing, false, {});
}

SnapshotFade::SnapshotFade(QWidget *target, const Timing &timing, bool in, const QPixmap &snapshot)
    : PictureFade(target->parentWidget(), target->geometry(), easedFade(timing, in))
    , m_target(in ? target : nullptr)
{
    if (in) {
        target->hide();
        connect(target, &QObject::destroyed, this, &SnapshotFade::finish);
    }
    const bool pictured = !in || !snapshot.isNull();
    if (pictured)
        setPicture(in ? snapshot : target->grab());
    // The snapshot looks like the live widget, so it must act like it: a
    // press on it ends the fade first, and the window then hands the press to
    // the live widget now under the pointer.
    if (QWindow *handle = window()->windowHandle())
        handle->installEventFilter(this);
    show();
    raise();
    // Nothing shows before the delay ends: a snapshot not given is taken
    // then, not in the way of the first frame.
    QTimer::singleShot(int(timing.delayMs * Motion::slowdown()), this, [this, in, pictured] {
        if (!isRunning() || (in && !m_target))
            return;
        if (!pictured) {
            if (QLayout *layout = m_target->layout())
                layout->activate();
            setPicture(m_target->grab());
        }
        fadeMotion().start();
    });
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
    return QWidget::eventFilter(watched, event);
}
