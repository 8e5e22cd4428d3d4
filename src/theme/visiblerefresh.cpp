#include "theme/visiblerefresh.h"

#include <QEvent>
#include <QWidget>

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
    if (m_queued || !m_view->isVisible())
        return;
    m_queued = true;
    QMetaObject::invokeMethod(this, [this] {
        if (m_queued && m_view->isVisible())
            refreshNow();
        m_queued = false;
    }, Qt::QueuedConnection);
}

void VisibleRefresh::flush()
{
    if (m_dirty || m_queued)
        refreshNow();
}

void VisibleRefresh::refreshNow()
{
    m_queued = false;
    m_dirty = false;
    m_refresh();
}

bool VisibleRefresh::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Show && m_dirty)
        refreshNow();
    return QObject::eventFilter(watched, event);
}
