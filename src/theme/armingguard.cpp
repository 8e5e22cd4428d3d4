#include "theme/armingguard.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QWidget>

ArmingGuard::ArmingGuard(QWidget *watched)
    : QObject(watched)
    , m_watched(watched)
{
    watched->installEventFilter(this);
}

void ArmingGuard::guard(QWidget *button)
{
    m_buttons.append(button);
}

void ArmingGuard::disarm()
{
    m_pointer = QCursor::pos();
    m_moved = false;
    m_since.start();
    if (!m_disarmed)
        QCoreApplication::instance()->installEventFilter(this); // pointer movement anywhere in the app
    m_disarmed = true;
}

bool ArmingGuard::isArmed() const
{
    return !m_disarmed;
}

void ArmingGuard::arm()
{
    if (!m_disarmed)
        return;
    m_disarmed = false;
    QCoreApplication::instance()->removeEventFilter(this);
}

void ArmingGuard::pointerAt(const QPoint &globalPointer)
{
    if ((globalPointer - m_pointer).manhattanLength() > kMoveDistance)
        m_moved = true;
}

bool ArmingGuard::mayPress(const QPoint &globalPointer)
{
    if (!m_disarmed)
        return true;
    pointerAt(globalPointer);
    if (!m_moved || m_since.elapsed() < kArmingMs)
        return false;
    arm();
    return true;
}

bool ArmingGuard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
        if (m_disarmed)
            pointerAt(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Seen while disarmed only, by the application-wide filter.
        if (m_disarmed && m_buttons.contains(watched)
            && !mayPress(static_cast<QMouseEvent *>(event)->globalPosition().toPoint()))
            return true;
        break;
    case QEvent::Paint:
        if (watched == m_watched)
            m_seen = true;
        break;
    case QEvent::Hide:
        if (watched == m_watched)
            m_seen = false;
        break;
    case QEvent::Move:
        // Moved up, into the place of one that left, while the user sees it.
        if (watched == m_watched && m_seen && m_watched->isVisible()
            && static_cast<QMoveEvent *>(event)->pos().y() < static_cast<QMoveEvent *>(event)->oldPos().y())
            disarm();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
