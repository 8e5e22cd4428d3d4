#include "theme/promptcolumn.h"

#include "theme/focusring.h"

#include <QApplication>
#include <QFocusEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
bool focusCameByKey(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}
}

namespace {
// The focusable widgets of a row, the row first, in Tab order: they follow
// the row in the focus chain, as they were made with it.
QList<QWidget *> focusablesOf(QWidget *row)
{
    QList<QWidget *> found{row};
    for (QWidget *w = row->nextInFocusChain(); w != row && row->isAncestorOf(w); w = w->nextInFocusChain()) {
        if (w->focusPolicy() != Qt::NoFocus)
            found.append(w);
    }
    return found;
}

bool isTabStop(const QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled();
}
} // namespace

PromptColumn::PromptColumn(int spacing, QWidget *parent) : QWidget(parent), m_layout(new QVBoxLayout)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Grown before its rows are placed: rows that stay never move up and
    // back while a burst comes in.
    outer->setSizeConstraint(QLayout::SetMinimumSize);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
    outer->addLayout(m_layout);
    // Taller than its rows for a moment (a row just left, the parent has not
    // shrunk it yet), the column keeps the room below them: rows never
    // stretch, so they neither move nor change size.
    outer->addStretch(1);
}

void PromptColumn::answeredHere(QWidget *row)
{
    m_answered = row;
}

void PromptColumn::adopt(QWidget *row)
{
    // The row as a whole takes the focus when the one before it is answered.
    if (row->focusPolicy() == Qt::NoFocus)
        row->setFocusPolicy(Qt::ClickFocus);
    row->installEventFilter(this);
    m_made.append(row);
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

QWidget *PromptColumn::userRow() const
{
    if (QWidget *focused = rowOf(QApplication::focusWidget()))
        return focused;
    return m_answered && m_rows.contains(m_answered.data()) ? m_answered.data() : nullptr;
}

bool PromptColumn::focusNextPrevChild(bool next)
{
    // An answered row disables its answers; the focus one of them held stays
    // with the row, not with the next prompt's answer.
    QWidget *focused = QApplication::focusWidget();
    if (focused && !focused->isEnabled()) {
        if (QWidget *row = rowOf(focused)) {
            row->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void PromptColumn::handOver(QWidget *leaving, const QSet<const QWidget *> &staying)
{
    keepInView(leaving);
    m_answered = nullptr;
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
        before = i == 0 ? tabStopBefore() : focusablesOf(m_rows[i - 1]).last();
        if (!before)
            continue;
        for (QWidget *w : focusablesOf(row)) {
            QWidget::setTabOrder(before, w);
            before = w;
        }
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
    const QWidget *start = focusablesOf(row).last();
    for (QWidget *w = start->nextInFocusChain(); w && w != start && !w->isWindow(); w = w->nextInFocusChain()) {
        if (!isAncestorOf(w) && isTabStop(w))
            return w;
    }
    return nullptr;
}
