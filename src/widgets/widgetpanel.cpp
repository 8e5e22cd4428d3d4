#include "widgets/widgetpanel.h"

#include "desktop/x11overlay.h"
#include "theme/darktooltips.h"
#include "widgets/widgetplacement.h"
#include "widgets/widgetview.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace {
// --- style
constexpr qreal kCardRadius = 16;
// How often a move by the window manager is looked at: whether the button is
// still down, and where the frame is.
constexpr int kMoveWatchMs = 50;
}

WidgetPanel::WidgetPanel(AppStore &store, const WidgetSpec &spec, QWidget *parent)
    : OverlayWindow(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus,
                    parent)
{
    setWindowTitle(title());
    DarkToolTips::apply(this);
    m_view = new WidgetView(store, spec, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_view);
    m_view->installEventFilter(this);
    connect(this, &OverlayWindow::maskedChanged, this, &WidgetPanel::fitToCard);
    // The card's glass turns translucent or opaque as a compositor's blur comes and goes.
    connect(this, &OverlayWindow::blurredBehindChanged, m_view, qOverload<>(&QWidget::update));

    m_moveWatch.setInterval(kMoveWatchMs);
    connect(&m_moveWatch, &QTimer::timeout, this, &WidgetPanel::followSystemMove);

    adjustSize();
    m_anchor = bottomLeft();
    winId(); // the native window, so the hint is there before it is mapped
    windowHandle()->installEventFilter(this);
    if (X11Overlay::available())
        X11Overlay::setOnAllDesktops(windowHandle());
}

QString WidgetPanel::title()
{
    return QStringLiteral("Tarnwick widget");
}

QPoint WidgetPanel::bottomLeft() const
{
    const QRect frame = frameGeometry();
    return {frame.left(), frame.bottom() + 1};
}

void WidgetPanel::placeBottomLeft(const QPoint &point)
{
    m_anchor = point;
    // A card grown taller than the room above its corner moves down onto the
    // screen, and back to its corner when it shrinks again.
    QList<QRect> screens;
    for (QScreen *screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    const QSize size = frameGeometry().size();
    const QPoint shown = WidgetPlacement::visibleBottomLeft(point, size, screens);
    move(shown.x(), shown.y() - size.height());
}

void WidgetPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The window follows the card's size after the card has changed: the
    // corner is kept, or the card kept on the screen, at the new size.
    if (!m_systemMove && !m_manualMove)
        placeBottomLeft(m_anchor);
}

void WidgetPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fitToCard();
}

void WidgetPanel::fitToCard()
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
    const QRegion card(path.toFillPolygon().toPolygon());
    // Asked for always: the blur is used only where a compositor offers it.
    setBlurRegion(card);
    if (isMasked())
        setMask(card);
    else
        clearMask();
}

bool WidgetPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle()) {
        if (event->type() == QEvent::Expose && windowHandle()->isExposed())
            emit exposed();
        return QWidget::eventFilter(watched, event);
    }
    if (watched != m_view)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        // The card grew or shrank: keep the bottom-left corner in place.
        if (!m_systemMove && !m_manualMove) {
            adjustSize();
            placeBottomLeft(m_anchor);
        }
        fitToCard();
        break;
    case QEvent::MouseButtonPress: {
        auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() != Qt::LeftButton || !m_view->isBackground(press->position().toPoint()))
            break;
        if (windowHandle() && windowHandle()->startSystemMove()) {
            // The window manager has the pointer until the button goes up,
            // and may tell the window where it went only at the end (or
            // never): the frame is read from the X server meanwhile.
            m_systemMove = true;
            m_released = false;
            m_lastFrame = X11Overlay::frameGeometry(windowHandle());
            m_moveWatch.start();
        } else {
            // No window manager to move us (a bare X server): follow the pointer.
            m_manualMove = true;
            m_pressOffset = press->globalPosition().toPoint() - pos();
        }
        return true;
    }
    case QEvent::MouseMove:
        if (m_manualMove) {
            move(static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_pressOffset);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_manualMove) {
            finishDrag();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void WidgetPanel::followSystemMove()
{
    const QRect frame = X11Overlay::frameGeometry(windowHandle());
    const bool still = frame == m_lastFrame;
    m_lastFrame = frame;
    if (!m_released) {
        m_released = !X11Overlay::pointerButtonDown();
        return;
    }
    // Let go: the window manager may still be taking the last motion in.
    if (still)
        finishDrag();
}

void WidgetPanel::finishDrag()
{
    if (!m_systemMove && !m_manualMove)
        return;
    const bool system = m_systemMove;
    m_systemMove = false;
    m_manualMove = false;
    m_moveWatch.stop();
    if (system) {
        const QRect frame = X11Overlay::frameGeometry(windowHandle());
        m_anchor = {frame.left(), frame.bottom() + 1};
    } else {
        m_anchor = bottomLeft();
    }
    emit dragFinished(m_anchor);
}
