#include "widgets/widgetpanel.h"

#include "desktop/x11overlay.h"
#include "theme/darktooltips.h"
#include "widgets/widgetview.h"

#include <QMouseEvent>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWindow>

namespace {
constexpr qreal kCardRadius = 16;
// A move by the window manager has ended when no move came for this long.
constexpr int kSettleMs = 250;
}

WidgetPanel::WidgetPanel(AppStore &store, const WidgetSpec &spec, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setWindowTitle(title());
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_masked = X11Overlay::available() && !X11Overlay::compositorActive();
    if (!m_masked) {
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        // No compositor: an alpha window would show black corners. An opaque
        // black window masked to the card shows the same card.
        QPalette black = palette();
        black.setColor(QPalette::Window, Qt::black);
        setPalette(black);
        setAutoFillBackground(true);
    }

    DarkToolTips::apply(this);
    m_view = new WidgetView(store, spec, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_view);
    m_view->installEventFilter(this);

    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &WidgetPanel::finishDrag);

    adjustSize();
    m_anchor = bottomLeft();
    if (X11Overlay::available()) {
        winId(); // the native window, so the hint is there before it is mapped
        X11Overlay::setOnAllDesktops(windowHandle());
    }
}

QString WidgetPanel::title()
{
    return QStringLiteral("Tarnwick widget");
}

QPoint WidgetPanel::bottomLeft() const
{
    return {x(), y() + height()};
}

void WidgetPanel::placeBottomLeft(const QPoint &point)
{
    m_anchor = point;
    move(point.x(), point.y() - height());
}

void WidgetPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fitToCard();
}

void WidgetPanel::fitToCard()
{
    if (m_masked) {
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
        setMask(QRegion(card.toFillPolygon().toPolygon()));
    }
}

bool WidgetPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        // The card grew or shrank: keep the bottom-left corner in place.
        if (!m_systemMove && !m_manualMove) {
            adjustSize();
            move(m_anchor.x(), m_anchor.y() - height());
        }
        fitToCard();
        break;
    case QEvent::MouseButtonPress: {
        auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() != Qt::LeftButton || !m_view->isBackground(press->position().toPoint()))
            break;
        if (windowHandle() && windowHandle()->startSystemMove()) {
            m_systemMove = true;
            m_settle.start();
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

void WidgetPanel::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (m_systemMove)
        m_settle.start();
}

void WidgetPanel::finishDrag()
{
    if (!m_systemMove && !m_manualMove)
        return;
    m_systemMove = false;
    m_manualMove = false;
    m_settle.stop();
    m_anchor = bottomLeft();
    emit dragFinished(m_anchor);
}
