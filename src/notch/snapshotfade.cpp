#include "notch/snapshotfade.h"

#include "theme/spring.h"

#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>

SnapshotFade *SnapshotFade::fadeIn(QWidget *target, const Timing &timing)
{
    return new SnapshotFade(target, timing, true);
}

SnapshotFade *SnapshotFade::fadeOut(QWidget *target, const Timing &timing)
{
    return new SnapshotFade(target, timing, false);
}

SnapshotFade::SnapshotFade(QWidget *target, const Timing &timing, bool in)
    : QWidget(target->parentWidget())
    , m_target(in ? target : nullptr)
    , m_in(in)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(target->geometry());
    if (in) {
        target->hide();
        connect(target, &QObject::destroyed, this, &SnapshotFade::finish);
    } else {
        m_snapshot = target->grab();
        m_opacity = 1;
    }

    m_animation.setStartValue(in ? 0.0 : 1.0);
    m_animation.setEndValue(in ? 1.0 : 0.0);
    m_animation.setDuration(int(timing.durationMs * Motion::slowdown()));
    m_animation.setEasingCurve(timing.curve);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = value.toReal();
        update();
    });
    connect(&m_animation, &QVariantAnimation::finished, this, &SnapshotFade::finish);
    // The snapshot looks like the live widget, so it must act like it: a
    // press on it ends the fade first, and the window then hands the press to
    // the live widget now under the pointer.
    if (QWindow *handle = window()->windowHandle())
        handle->installEventFilter(this);
    show();
    raise();
    // Nothing shows before the delay ends, so the snapshot is taken then,
    // not in the way of the first frame.
    QTimer::singleShot(int(timing.delayMs * Motion::slowdown()), this, [this] {
        if (m_done || (m_in && !m_target))
            return;
        if (m_in) {
            if (QLayout *layout = m_target->layout())
                layout->activate();
            m_snapshot = m_target->grab();
        }
        m_animation.start();
    });
}

void SnapshotFade::finish()
{
    if (m_done)
        return;
    m_done = true;
    m_animation.stop();
    if (m_target)
        m_target->show();
    hide();
    deleteLater();
}

bool SnapshotFade::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (!m_done && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)) {
        const QPointF inWindow = static_cast<QMouseEvent *>(event)->position();
        if (rect().contains(mapFrom(window(), inWindow.toPoint())))
            finish();
    }
    return QWidget::eventFilter(watched, event);
}

void SnapshotFade::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    finish();
}

void SnapshotFade::paintEvent(QPaintEvent *)
{
    if (m_opacity <= 0)
        return;
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    painter.drawPixmap(0, 0, m_snapshot);
}
