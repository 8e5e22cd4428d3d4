/*
 * Runs a view's refresh once its next moment has come, checked on store ticks and when the view is
 * shown; the tick connection exists only between show and hide.
 */
#include "theme/clockfollow.h"

#include "store/appstore.h"

#include <QEvent>
#include <QWidget>

#include <utility>

ClockFollow::ClockFollow(QWidget *view, AppStore &store, std::function<void()> refresh)
    : QObject(view)
    , m_view(view)
    , m_store(store)
    , m_refresh(std::move(refresh))
{
    view->installEventFilter(this);
    // A view that is already visible sends no show event to start from.
    follow(view->isVisible());
}

void ClockFollow::check()
{
    if (!m_next || m_store.now() < *m_next)
        return;
    // Cleared before the refresh, since clearing afterwards would wipe a moment set during it.
    m_next.reset(); // the refresh says when the next change comes
    ++m_refreshes;
    m_refresh();
}

void ClockFollow::follow(bool on)
{
    // The connection itself is the state, so a repeated show does not connect twice.
    if (on == bool(m_tick))
        return;
    if (on)
        m_tick = connect(&m_store, &AppStore::tickCountChanged, this, &ClockFollow::check);
    else
        disconnect(std::exchange(m_tick, {}));
}

bool ClockFollow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view) {
        if (event->type() == QEvent::Show) {
            follow(true);
            check();
        } else if (event->type() == QEvent::Hide) {
            follow(false);
        }
    }
    return QObject::eventFilter(watched, event);
}
