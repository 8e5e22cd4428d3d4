#include "notch/notchscroll.h"

#include <QEvent>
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
