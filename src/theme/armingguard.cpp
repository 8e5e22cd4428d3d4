#include "theme/armingguard.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QMoveEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {
// --- style
// The answers of a card that is not armed yet.
constexpr qreal kDimmedOpacity = 0.35;

ArmingGuard::Clock &standInClock()
{
    static ArmingGuard::Clock instance;
    return instance;
}
} // namespace

ArmingGuard::ArmingGuard(QWidget *watched)
    : QObject(watched)
    , m_watched(watched)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &ArmingGuard::armWhenDue);
    watched->installEventFilter(this);
}

void ArmingGuard::setClock(Clock clock)
{
    standInClock() = std::move(clock);
}

qint64 ArmingGuard::now()
{
    if (standInClock())
        return standInClock()();
    static QElapsedTimer steady;
    if (!steady.isValid())
        steady.start();
    return steady.elapsed();
}

void ArmingGuard::guard(QWidget *button)
{
    m_buttons.append(button);
    button->installEventFilter(this);
    if (m_disarmed)
        setDimmed(true);
}

void ArmingGuard::disarm()
{
    m_disarmedAt = now();
    m_timer->start(kArmingMs);
    if (m_disarmed)
        return;
    m_disarmed = true;
    setDimmed(true);
    emit armedChanged(false);
}

bool ArmingGuard::isArmed() const
{
    return !m_disarmed;
}

void ArmingGuard::armWhenDue()
{
    if (!m_disarmed)
        return;
    const qint64 left = m_disarmedAt + kArmingMs - now();
    if (left > 0)
        m_timer->start(int(std::min<qint64>(left, kArmingMs)));
    else
        arm();
}

void ArmingGuard::arm()
{
    if (!m_disarmed)
        return;
    m_disarmed = false;
    m_timer->stop();
    setDimmed(false);
    emit armedChanged(true);
}

void ArmingGuard::setDimmed(bool dimmed)
{
    for (QWidget *button : std::as_const(m_buttons)) {
        if (dimmed) {
            auto *effect = new QGraphicsOpacityEffect(button);
            effect->setOpacity(kDimmedOpacity);
            button->setGraphicsEffect(effect);
        } else {
            button->setGraphicsEffect(nullptr);
        }
    }
}

bool ArmingGuard::mayPress()
{
    if (!m_disarmed)
        return true;
    if (now() - m_disarmedAt < kArmingMs)
        return false;
    arm();
    return true;
}

bool ArmingGuard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (m_disarmed && watched != m_watched && !mayPress())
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
