#include "notch/notchscroll.h"

#include "notch/notchcard.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// --- style
constexpr int kSpacing = 8;
constexpr int kVerticalPadding = 2;
}

NotchScroll::NotchScroll(QWidget *parent)
    : QScrollArea(parent)
    , m_body(new QWidget)
    , m_content(new QVBoxLayout(m_body))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setWidgetResizable(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    m_body->setAttribute(Qt::WA_TranslucentBackground);
    m_content->setContentsMargins(0, kVerticalPadding, 0, kVerticalPadding);
    m_content->setSpacing(kSpacing);
    m_content->setAlignment(Qt::AlignTop);
    setWidget(m_body);
    // After setWidget, which turns it on: a body that claims an opaque fill but
    // paints none (it is translucent) hides the panel behind it from repaints,
    // leaving a clear hole with a compositor and stale pixels without one.
    m_body->setAutoFillBackground(false);
    // Growing (a burst of prompts) repaints only what it uncovers, not every
    // card in sight.
    m_body->setAttribute(Qt::WA_StaticContents);
    m_body->installEventFilter(this);
    setFixedHeight(kInitialHeight);
    // Focus events of what the list holds (made later, too): seen app-wide.
    qApp->installEventFilter(this);
}

void NotchScroll::followFocus(QWidget *now)
{
    if (!now || !m_body->isAncestorOf(now))
        return;
    QWidget *item = now;
    for (QWidget *w = now; w && w != m_body; w = w->parentWidget()) {
        if (qobject_cast<NotchCard *>(w)) {
            item = w;
            break;
        }
    }
    const bool reached = bringIntoView(item, now);
    // A list not yet grown to its laid-out height (a busy machine) held the
    // scroll short of the item: it is brought into view again once it has.
    m_heldShortOf = reached ? nullptr : item;
    m_heldAtValue = verticalScrollBar()->value();
}

void NotchScroll::followAfterGrowth()
{
    m_followQueued = false;
    QWidget *focused = QApplication::focusWidget();
    // Gone, the focus elsewhere, or the list scrolled meanwhile: it stays.
    if (!m_heldShortOf || !focused || (focused != m_heldShortOf && !m_heldShortOf->isAncestorOf(focused))
        || !m_body->isAncestorOf(m_heldShortOf) || verticalScrollBar()->value() != m_heldAtValue) {
        m_heldShortOf = nullptr;
        return;
    }
    if (bringIntoView(m_heldShortOf, focused))
        m_heldShortOf = nullptr;
    m_heldAtValue = verticalScrollBar()->value();
}

bool NotchScroll::bringIntoView(QWidget *item, QWidget *focused)
{
    const int room = viewport()->height();
    if (room <= 0)
        return false;
    QScrollBar *bar = verticalScrollBar();
    // With the padding the list has at its ends, where it fits.
    const int top = std::max(item->mapTo(m_body, QPoint(0, 0)).y() - kVerticalPadding, 0);
    const int bottom = item->mapTo(m_body, QPoint(0, item->height())).y() + kVerticalPadding;
    int value = bar->value();
    if (bottom - top <= room) {
        if (top < value)
            value = top;
        else if (bottom > value + room)
            value = bottom - room;
    } else {
        value = top;
        if (focused && focused != item && item->isAncestorOf(focused)) {
            const int partBottom = focused->mapTo(m_body, QPoint(0, focused->height())).y();
            if (partBottom > value + room)
                value = partBottom - room;
        }
    }
    if (value != bar->value())
        bar->setValue(value);
    return bar->value() == value;
}

bool NotchScroll::focusNextPrevChild(bool next)
{
    return QWidget::focusNextPrevChild(next);
}

void NotchScroll::addWidget(QWidget *item)
{
    m_content->addWidget(item);
}

int NotchScroll::heightFor(int contentHeight)
{
    return std::min(std::max(kMinimumHeight, contentHeight), kMaximumHeight);
}

void NotchScroll::measure()
{
    // The viewport's width, also while hidden with its resize still pending
    // (no frame, no scroll bars: the viewport fills the contents).
    const int width = contentsRect().width();
    m_measured = m_content->hasHeightForWidth() && width > 0 ? m_content->heightForWidth(width)
                                                             : m_content->sizeHint().height();
    setFixedHeight(heightFor(m_measured));
}

bool NotchScroll::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body && event->type() == QEvent::LayoutRequest)
        measure();
    // The focus given back with the window, or by a closing popup, moves no view.
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
        if (m_heldShortOf && watched == m_body && !m_followQueued) {
            m_followQueued = true;
            QMetaObject::invokeMethod(this, &NotchScroll::followAfterGrowth, Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            followFocus(static_cast<QWidget *>(watched));
    }
    return QScrollArea::eventFilter(watched, event);
}

void NotchScroll::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    measure();
}

void NotchScroll::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (m_content->hasHeightForWidth())
        measure();
}
