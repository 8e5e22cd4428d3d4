#include "theme/windowedrows.h"

#include "theme/contextmenu.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace {
// --- style
// Rows built beyond each edge of the scroll area's view.
constexpr int kSpareRows = 4;
} // namespace

WindowedRows::WindowedRows(Source source, QWidget *parent) : QWidget(parent), m_source(std::move(source))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The rows hang from the top and paint themselves: a change of height
    // repaints only what it uncovers, not every row in sight.
    setAttribute(Qt::WA_StaticContents);
}

void WindowedRows::refresh()
{
    m_count = m_source.count();
    if (m_rowHeight == 0 && m_count > 0) {
        // Every row is as tall as the first one built.
        QWidget *first = makeRow(0);
        m_rowHeight = std::max(1, first->sizeHint().height());
        m_rows.insert(m_source.key(0), first);
    }
    setFixedHeight(int(std::min<qsizetype>(m_count * m_rowHeight, QWIDGETSIZE_MAX)));
    // Rows whose item changed or went are let go; the others move.
    place();
}

QWidget *WindowedRows::makeRow(qsizetype i)
{
    QWidget *row = m_source.make(i, this);
    // A hidden look being pictured (QWidget::render) counts as visible for
    // that moment, its updates turned off; a row made then, and every widget
    // in it, would keep them off for good and stay blank, though live, in the
    // picture and once the list shows.
    QList<QWidget *> made = row->findChildren<QWidget *>();
    made.append(row);
    for (QWidget *widget : std::as_const(made)) {
        if (!widget->testAttribute(Qt::WA_ForceUpdatesDisabled))
            widget->setAttribute(Qt::WA_UpdatesDisabled, false);
    }
    return row;
}

void WindowedRows::attach()
{
    if (m_scroll)
        return;
    for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
        if (auto *scroll = qobject_cast<QAbstractScrollArea *>(up)) {
            m_scroll = scroll;
            connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &WindowedRows::place);
            scroll->viewport()->installEventFilter(this);
            return;
        }
    }
}

bool WindowedRows::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        attach();
        place();
    } else if (event->type() == QEvent::Move) {
        place();
    }
    return QWidget::event(event);
}

bool WindowedRows::eventFilter(QObject *watched, QEvent *event)
{
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void WindowedRows::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void WindowedRows::place()
{
    // A hidden list builds nothing: before it is shown it may not be in its
    // scroll area yet, and all of it would count as in sight. Showing it, or
    // picturing it, places the rows.
    if (m_placing || m_rowHeight == 0 || !isVisible())
        return;
    m_placing = true;
    attach();
    // The part of this widget in the scroll area's view (all of it without one).
    QRect seen = rect();
    if (m_scroll) {
        const QWidget *view = m_scroll->viewport();
        seen = QRect(mapFrom(view, QPoint(0, 0)), view->size()) & rect();
    }
    qsizetype first = 0;
    qsizetype last = -1;
    if (!seen.isEmpty()) {
        first = std::max<qsizetype>(0, seen.top() / m_rowHeight - kSpareRows);
        // The items may have shrunk since the last refresh (it comes later,
        // coalesced): never ask for one that is gone.
        const qsizetype count = std::min(m_count, m_source.count());
        last = std::min<qsizetype>(count - 1, seen.bottom() / m_rowHeight + kSpareRows);
    }
    QHash<QUuid, QWidget *> placed;
    for (qsizetype i = first; i <= last; ++i) {
        const QUuid key = m_source.key(i);
        QWidget *row = m_rows.take(key);
        if (row && !m_source.same(row, i)) {
            ContextMenu::retire(row);
            row = nullptr;
        }
        if (!row)
            row = makeRow(i);
        row->setGeometry(0, int(i * m_rowHeight), width(), m_rowHeight);
        row->show();
        placed.insert(key, row);
    }
    for (QWidget *gone : std::as_const(m_rows))
        ContextMenu::retire(gone);
    m_rows.swap(placed);
    m_placing = false;
}
