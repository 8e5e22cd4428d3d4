#include "theme/armingguard.h"

#include "theme/dimming.h"
#include "theme/keygestures.h"
#include "theme/windowcovers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QSet>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {
const char *const kGuardProperty = "armingGuard";

ArmingGuard::Clock &standInClock()
{
    static ArmingGuard::Clock instance;
    return instance;
}

bool isActivatingKey(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Enter;
}

QPointer<WindowCovers> &windowCovers()
{
    static QPointer<WindowCovers> covers;
    return covers;
}

// The keys that activate buttons, as pressed and let go anywhere in the application.
KeyGestures &activatingKeys()
{
    static KeyGestures *keys =
        new KeyGestures({Qt::Key_Space, Qt::Key_Select, Qt::Key_Return, Qt::Key_Enter}, QCoreApplication::instance());
    return *keys;
}

// How many times a window went out of sight (unmapped, iconified, on
// another desktop): what it shows after that comes into view anew.
class WindowSight : public QObject
{
public:
    static int timesHidden(QWindow *window)
    {
        auto *sight = window->findChild<WindowSight *>(QString(), Qt::FindDirectChildrenOnly);
        if (!sight)
            sight = new WindowSight(window);
        return sight->m_timesHidden;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Hide || (type == QEvent::Expose && !static_cast<QWindow *>(watched)->isExposed()))
            ++m_timesHidden;
        return false;
    }

private:
    explicit WindowSight(QWindow *window) : QObject(window) { window->installEventFilter(this); }

    int m_timesHidden = 0;
};

// The guards whose card a frame showed, to be told when what holds their
// card moved: a card scrolled out of view and back to where it was has been
// out of sight meanwhile, with no frame of its own to tell.
QSet<ArmingGuard *> &shownGuards()
{
    static QSet<ArmingGuard *> guards;
    return guards;
}

// Watches one widget that holds guarded cards for its moves; the guards
// below it look where their cards are once the event loop turns (a move
// undone within the turn was never seen).
class MoveWatch : public QObject
{
public:
    static void watch(QWidget *widget)
    {
        if (widget->property(kWatchedProperty).toBool())
            return;
        widget->setProperty(kWatchedProperty, true);
        widget->installEventFilter(new MoveWatch(widget));
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Move && !s_pending && !shownGuards().isEmpty()) {
            s_pending = true;
            QTimer::singleShot(0, QCoreApplication::instance(), [] {
                s_pending = false;
                ArmingGuard::checkShownPlaces();
            });
        }
        return false;
    }

private:
    static constexpr const char *kWatchedProperty = "armingMoveWatch";
    static inline bool s_pending = false;

    explicit MoveWatch(QWidget *widget) : QObject(widget) {}
};
} // namespace

ArmingGuard::ArmingGuard(QWidget *watched)
    : QObject(watched)
    , m_watched(watched)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &ArmingGuard::armWhenDue);
    watched->installEventFilter(this);
    activatingKeys();
}

ArmingGuard::~ArmingGuard()
{
    shownGuards().remove(this);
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

void ArmingGuard::setWindowCovers(WindowCovers *covers)
{
    QPointer<WindowCovers> &current = windowCovers();
    if (current)
        QObject::disconnect(current, &WindowCovers::changed, nullptr, nullptr);
    current = covers;
    if (covers)
        QObject::connect(covers, &WindowCovers::changed, covers, &ArmingGuard::checkAllCovered);
}

void ArmingGuard::guard(QWidget *button)
{
    m_buttons.append(button);
    button->installEventFilter(this);
    button->setProperty(kGuardProperty, QVariant::fromValue<QObject *>(this));
    if (m_dimmed)
        dim(button, true);
}

void ArmingGuard::setMustShow(std::function<QRect()> part)
{
    m_mustShow = std::move(part);
    m_watched->update();
}

bool ArmingGuard::isArmed() const
{
    return !m_disarmed;
}

bool ArmingGuard::isOnScreen() const
{
    if (!m_watched->isVisible())
        return false;
    const QWindow *handle = m_watched->window()->windowHandle();
    return handle && handle->isExposed();
}

ArmingGuard::Placement ArmingGuard::placement() const
{
    QWidget *window = m_watched->window();
    Placement place;
    place.window = window;
    place.rect = QRect(m_watched->mapTo(window, QPoint(0, 0)), m_watched->size());
    place.visible = QRegion(place.rect);
    // Cut by each enclosing widget (a scroll area's viewport, a masked frame).
    for (QWidget *outer = m_watched->parentWidget(); outer && !place.visible.isEmpty();
         outer = outer->parentWidget()) {
        const QPoint origin = outer->isWindow() ? QPoint(0, 0) : outer->mapTo(window, QPoint(0, 0));
        place.visible &= QRect(origin, outer->size());
        if (const QRegion mask = outer->mask(); !mask.isEmpty())
            place.visible &= mask.translated(origin);
        if (outer->isWindow())
            break;
        MoveWatch::watch(outer);
    }
    // Short of the part that must show, it shows nothing that counts.
    if (m_mustShow && !(QRegion(m_mustShow().translated(place.rect.topLeft())) - place.visible).isEmpty())
        place.visible = QRegion();
    // The window's times out of sight: shown again, it is shown anew.
    if (QWindow *handle = window->windowHandle())
        place.timesHidden = WindowSight::timesHidden(handle);
    return place;
}

void ArmingGuard::checkShownPlaces()
{
    const QSet<ArmingGuard *> guards = shownGuards();
    for (ArmingGuard *guard : guards) {
        if (!guard->isOnScreen()) {
            guard->unseen();
            continue;
        }
        const Placement place = guard->placement();
        if (place.visible.isEmpty())
            guard->unseen(); // out of view: coming back into it, it is seen anew
        else if (!(*guard->m_shown == place))
            guard->m_watched->update(); // the next frame tells whether it moved
    }
}

void ArmingGuard::shownAt(const Placement &place)
{
    shownGuards().insert(this);
    m_shown = place;
    m_shownAt = now();
    setDisarmed();
    m_timer->start(kArmingMs);
    checkCovered(); // drawn under another window, it is not seen yet
}

void ArmingGuard::checkAllCovered()
{
    const QSet<ArmingGuard *> guards = shownGuards();
    for (ArmingGuard *guard : guards)
        guard->checkCovered();
}

void ArmingGuard::checkCovered()
{
    m_covered = false;
    WindowCovers *covers = windowCovers();
    QWindow *handle = m_shown && m_shown->window ? m_shown->window->windowHandle() : nullptr;
    if (!covers || !handle || !m_shownAt)
        return;
    const auto cover = covers->lastCover(handle, m_shown->visible.boundingRect());
    if (!cover)
        return;
    m_covered = cover->now;
    const qint64 uncoveredAt = cover->now ? now() : cover->endedAt;
    if (!m_covered && uncoveredAt <= *m_shownAt)
        return; // uncovered before the frame that showed it here, or already seen to
    m_shownAt = uncoveredAt;
    setDisarmed();
    if (m_covered)
        m_timer->stop(); // its time starts when the window over it leaves
    else
        m_timer->start(int(std::clamp<qint64>(uncoveredAt + kArmingMs - now(), 0, kArmingMs)));
}

void ArmingGuard::unseen()
{
    shownGuards().remove(this);
    m_shown.reset();
    m_shownAt.reset();
    m_covered = false;
    m_timer->stop();
    setDisarmed();
}

bool ArmingGuard::mayAnswer()
{
    if (!m_shown || !isOnScreen() || !(*m_shown == placement())) {
        // Not seen where it is now: the next frame shows it, and its time starts then.
        unseen();
        m_watched->update();
        return false;
    }
    checkCovered();
    if (m_covered)
        return false;
    if (!m_disarmed)
        return true;
    if (now() - *m_shownAt < kArmingMs)
        return false;
    arm();
    return true;
}

bool ArmingGuard::takesKey(QWidget *button, const QKeyEvent &event)
{
    auto *guard = qobject_cast<ArmingGuard *>(button->property(kGuardProperty).value<QObject *>());
    return !guard || guard->takesKey(event);
}

bool ArmingGuard::takesKey(const QKeyEvent &event)
{
    const int key = event.key();
    if (!isActivatingKey(key))
        return true;
    // Seen here as well as by the application's filter, whichever comes first.
    KeyGestures &keys = activatingKeys();
    keys.see(event);
    const bool fresh = keys.isFresh(key);
    // Taken or ignored, this press is spent: held on, it acts on nothing.
    keys.spend(key);
    return fresh && mayAnswer();
}

void ArmingGuard::armWhenDue()
{
    if (!m_disarmed || !m_shownAt)
        return;
    checkCovered();
    if (m_covered)
        return; // the window over it leaving starts its time
    const qint64 left = *m_shownAt + kArmingMs - now();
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

void ArmingGuard::setDisarmed()
{
    setDimmed(true);
    if (m_disarmed)
        return;
    m_disarmed = true;
    emit armedChanged(false);
}

void ArmingGuard::setDimmed(bool dimmed)
{
    if (m_dimmed == dimmed)
        return;
    m_dimmed = dimmed;
    for (QWidget *button : std::as_const(m_buttons))
        dim(button, dimmed);
}

void ArmingGuard::dim(QWidget *button, bool dimmed)
{
    Dimming::setDimmed(button, dimmed);
}

bool ArmingGuard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (watched != m_watched && !mayAnswer())
            return true;
        break;
    case QEvent::KeyPress:
        if (watched != m_watched && !takesKey(*static_cast<QKeyEvent *>(event)))
            return true;
        break;
    case QEvent::Paint:
        // A frame shows it (a picture taken of it, hidden, shows nothing):
        // somewhere else than the last one did, its arming time starts now.
        if (watched == m_watched && isOnScreen()) {
            const Placement place = placement();
            if (place.visible.isEmpty())
                unseen(); // drawn out of view (or short of what must show): not seen
            else if (!m_shown || !(*m_shown == place))
                shownAt(place);
        }
        break;
    case QEvent::Hide:
        if (watched == m_watched)
            unseen();
        break;
    case QEvent::Move:
        // Moved with no frame of its own (a scroll by copying pixels): drawn anew.
        if (watched == m_watched)
            m_watched->update();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
