#include "theme/promptcolumn.h"

#include "theme/focusring.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace {
bool focusCameByKey(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}
}

namespace {
// A row and the widgets in it, in Tab order: they follow the row in the
// focus chain, as they were made with it.
QList<QWidget *> chainOf(QWidget *row)
{
    QList<QWidget *> found{row};
    for (QWidget *w = row->nextInFocusChain(); w != row && row->isAncestorOf(w); w = w->nextInFocusChain())
        found.append(w);
    return found;
}

// Puts widgets, in this order, right after `after` in the focus chain.
// QWidget::setTabOrder moves only widgets that take the focus; those that
// take none (labels) go with them here, taking the focus by click for the
// moment, so that no run of them is left behind where the rows were made:
// each later move would walk all of it.
void moveInFocusChain(QWidget *after, const QList<QWidget *> &widgets)
{
    QList<QWidget *> lent;
    for (QWidget *w : QList<QWidget *>{after} + widgets) {
        // A focus proxy would take on the policy as well: left as it is.
        if (w->focusPolicy() == Qt::NoFocus && !w->focusProxy()) {
            w->setFocusPolicy(Qt::ClickFocus);
            lent.append(w);
        }
    }
    for (QWidget *w : widgets) {
        if (w->focusPolicy() == Qt::NoFocus)
            continue;
        QWidget::setTabOrder(after, w);
        after = w;
    }
    for (QWidget *w : std::as_const(lent))
        w->setFocusPolicy(Qt::NoFocus);
}

// Lays out now what would wait for the next turn of the event loop within
// row and row itself, the innermost first. (Sending the posted layout
// requests instead would also deliver, in this turn, every event posted
// since it began: the next slices among them.)
void settleLayouts(QWidget *row)
{
    const QList<QWidget *> inner = row->findChildren<QWidget *>();
    for (auto it = inner.crbegin(); it != inner.crend(); ++it) {
        if (QLayout *layout = (*it)->layout())
            layout->activate();
    }
    if (QLayout *layout = row->layout())
        layout->activate();
}

bool isTabStop(const QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled();
}
} // namespace

PromptColumn::PromptColumn(int spacing, QWidget *parent) : QWidget(parent), m_spacing(spacing)
{
    // Given more height than its rows take for a moment (a row just left,
    // the parent has not shrunk the column yet), the column keeps the room
    // below them, and what stands above it stays where it is.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

int PromptColumn::columnHeight(int width) const
{
    int total = 0;
    bool first = true;
    for (QWidget *row : m_rows) {
        if (row->isHidden())
            continue;
        total += (first ? 0 : m_spacing) + m_heights.height(row, width);
        first = false;
    }
    return total;
}

int PromptColumn::heightForWidth(int width) const
{
    return columnHeight(width);
}

int PromptColumn::widest(QSize (RowHeights::*size)(const QWidget *) const) const
{
    int widest = 0;
    for (QWidget *row : m_rows) {
        if (!row->isHidden())
            widest = qMax(widest, (m_heights.*size)(row).width());
    }
    return widest;
}

QSize PromptColumn::sizeHint() const
{
    return {widest(&RowHeights::hint), columnHeight(width())};
}

QSize PromptColumn::minimumSizeHint() const
{
    return {widest(&RowHeights::minimum), columnHeight(width())};
}

void PromptColumn::setRows(const QList<QWidget *> &rows)
{
    if (rows == m_rows)
        return;
    const QSet<const QWidget *> listed(rows.begin(), rows.end());
    for (QWidget *row : std::as_const(m_rows)) {
        if (!listed.contains(row))
            m_heights.forget(row);
    }
    m_rows = rows;
    placeRows();
    updateGeometry();
}

void PromptColumn::placeRows()
{
    const int width = this->width();
    int top = 0;
    bool first = true;
    for (QWidget *row : std::as_const(m_rows)) {
        if (row->isHidden())
            continue;
        top += first ? 0 : m_spacing;
        first = false;
        const QRect place(0, top, qMin(width, row->maximumWidth()), m_heights.height(row, width));
        if (row->geometry() != place)
            row->setGeometry(place);
        top += place.height();
    }
    m_bottom = top;
    // A row measured anew may have changed the column's height at another
    // width too: the parent asks again.
    if (m_heights.takeMeasured())
        updateGeometry();
}

bool PromptColumn::event(QEvent *event)
{
    // A row asked for another size (its text, its parts shown or hidden):
    // the rows that changed are measured again, the others only moved.
    if (event->type() == QEvent::LayoutRequest)
        placeRows();
    return QWidget::event(event);
}

void PromptColumn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        placeRows();
}

void PromptColumn::answeredHere(QWidget *row)
{
    m_answered = row;
}

void PromptColumn::adopt(QWidget *row)
{
    // The row as a whole takes the focus when the one before it is answered:
    // the column gives it (a widget takes the focus it is given whatever its
    // policy). A row given no policy of its own takes none by a click, so a
    // click on its answer leaves the focus where it was rather than lend it
    // for a moment to a row that then goes.
    if (row->parentWidget() != this)
        row->setParent(this);
    row->installEventFilter(this);
    m_heights.watch(row);
    m_made.append(row);
    // Shown at the column's width before it is measured: its parts are laid
    // out once, at that width, and the layouts within it settle now rather
    // than in a later turn, so that its slice pays for all of it. No frame
    // shows it before it is placed.
    const int width = this->width();
    row->setGeometry(0, m_bottom + m_spacing, width, qMax(row->height(), 1));
    row->show();
    settleLayouts(row);
    row->resize(width, m_heights.height(row, width));
    ++KeyedRows::counts().inserted;
}

bool PromptColumn::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && watched->isWidgetType() && m_rows.contains(static_cast<QWidget *>(watched)))
        m_rowFocusByKey = focusCameByKey(static_cast<QFocusEvent *>(event)->reason());
    return QWidget::eventFilter(watched, event);
}

QWidget *PromptColumn::rowOf(QWidget *widget) const
{
    for (QWidget *w = widget; w && w != this; w = w->parentWidget()) {
        if (w->parentWidget() == this)
            return m_rows.contains(w) ? w : nullptr;
    }
    return nullptr;
}

QList<QWidget *> PromptColumn::userRows() const
{
    QList<QWidget *> rows;
    if (m_answered && m_rows.contains(m_answered.data()))
        rows.append(m_answered.data());
    if (QWidget *focused = rowOf(QApplication::focusWidget()); focused && focused != m_answered)
        rows.append(focused);
    return rows;
}

bool PromptColumn::focusNextPrevChild(bool next)
{
    // An answered row disables its answers; the focus one of them held stays
    // with the row, not with the next prompt's answer.
    QWidget *focused = QApplication::focusWidget();
    if (focused && !focused->isEnabled()) {
        if (QWidget *row = rowOf(focused)) {
            // The row is answered and goes: the focus goes now where it
            // would then, not first to the row (a screen reader would be
            // told of it as it goes). Its place is kept in view when it leaves.
            QSet<const QWidget *> staying(m_rows.cbegin(), m_rows.cend());
            staying.remove(row);
            passFocus(row, staying);
            m_answered = row;
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void PromptColumn::handOver(QWidget *leaving, const QSet<const QWidget *> &staying)
{
    keepInView(leaving);
    m_answered = nullptr;
    passFocus(leaving, staying);
}

void PromptColumn::passFocus(QWidget *leaving, const QSet<const QWidget *> &staying)
{
    QWidget *focused = QApplication::focusWidget();
    if (rowOf(focused) != leaving)
        return;
    const qsizetype at = m_rows.indexOf(leaving);
    QWidget *next = nullptr;
    for (qsizetype i = at + 1; i < m_rows.size() && !next; ++i) {
        if (staying.contains(m_rows[i]))
            next = m_rows[i];
    }
    for (qsizetype i = at - 1; i >= 0 && !next; --i) {
        if (staying.contains(m_rows[i]))
            next = m_rows[i];
    }
    // A row's own answers take the focus by the keyboard only.
    const bool byKey = focused == leaving ? m_rowFocusByKey : !(focused->focusPolicy() & Qt::ClickFocus);
    const Qt::FocusReason reason = byKey ? Qt::TabFocusReason : Qt::OtherFocusReason;
    if (!next)
        next = tabStopAfter(leaving);
    if (next)
        next->setFocus(reason);
    else
        focused->clearFocus();
}

void PromptColumn::keepInView(QWidget *leaving)
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(w);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(leaving))
            continue;
        const int top = leaving->mapTo(area->widget(), QPoint(0, 0)).y();
        QScrollBar *bar = area->verticalScrollBar();
        if (bar->value() > top)
            bar->setValue(top);
        return;
    }
}

void PromptColumn::placeInTabOrder()
{
    if (m_made.isEmpty())
        return;
    const QSet<QWidget *> made(m_made.begin(), m_made.end());
    m_made.clear();
    QWidget *before = nullptr;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        QWidget *row = m_rows[i];
        if (!made.contains(row))
            continue;
        before = i == 0 ? tabStopBefore() : chainOf(m_rows[i - 1]).last();
        if (before)
            moveInFocusChain(before, chainOf(row));
    }
}

QWidget *PromptColumn::tabStopBefore() const
{
    for (QWidget *w = previousInFocusChain(); w && !w->isWindow(); w = w->previousInFocusChain()) {
        if (w->focusPolicy() != Qt::NoFocus && !isAncestorOf(w))
            return w;
    }
    return nullptr;
}

QWidget *PromptColumn::tabStopAfter(QWidget *row) const
{
    const QWidget *start = chainOf(row).last();
    for (QWidget *w = start->nextInFocusChain(); w && w != start && !w->isWindow(); w = w->nextInFocusChain()) {
        if (!isAncestorOf(w) && isTabStop(w))
            return w;
    }
    return nullptr;
}
