#include "theme/visiblerefresh.h"

#include "theme/slicebudget.h"

#include <QEvent>
#include <QWidget>

#include <utility>

VisibleRefresh::VisibleRefresh(QWidget *view, std::function<void()> refresh)
    : QObject(view)
    , m_view(view)
    , m_refresh(std::move(refresh))
{
    view->installEventFilter(this);
}

void VisibleRefresh::schedule()
{
    m_dirty = true;
    if (!m_view->isVisible())
        return;
    m_wanted = true;
    if (m_posted)
        return;
    // One refresh per turn of the event loop: a refresh that schedules
    // another (work left for later) runs it in the next turn.
    m_posted = true;
    QMetaObject::invokeMethod(this, [this] {
        m_posted = false;
        const bool wanted = std::exchange(m_wanted, false);
        if (wanted && m_view->isVisible())
            refreshNow();
    }, Qt::QueuedConnection);
}

void VisibleRefresh::flush()
{
    if (!m_dirty && !m_wanted)
        return;
    // Asked for now, outside the turns of the event loop: its slice has a
    // budget of its own.
    SliceBudget::endTurn();
    refreshNow();
}

void VisibleRefresh::refreshNow()
{
    m_wanted = false;
    m_dirty = false;
    m_refresh();
}

bool VisibleRefresh::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Show && m_dirty)
        refreshNow();
    return QObject::eventFilter(watched, event);
}
