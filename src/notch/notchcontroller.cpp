#include "notch/notchcontroller.h"

#include "desktop/pointerwatcher.h"
#include "desktop/rawinputmonitor.h"
#include "desktop/windowmapwatcher.h"
#include "desktop/x11overlay.h"
#include "notch/notchexpandedview.h"
#include "notch/notchgeometry.h"
#include "notch/notchpanel.h"
#include "notch/notchrootview.h"
#include "notch/notchwindowshape.h"
#include "store/appstore.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

namespace {
// How near the pointer must come before it is followed at the fast rate.
constexpr qreal kNearSlack = 80;

bool notchPossible()
{
    // The panel needs an X server; offscreen it is built but follows nothing.
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform == QLatin1String("offscreen");
}
}

NotchController::NotchController(AppStore &store, NotchViewFactory factory, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_hover(m_model, {.clock = [this] { return m_clock.elapsed(); },
                        .pointer = [this] { return m_pointerInPanel; },
                        .hoverToExpand = [this] { return m_store.settings().hoverToExpand; },
                        .promptPending = [this] { return !m_store.permissions().isEmpty(); },
                        .heldOpen = [this] { return heldOpen(); }})
    , m_factory(std::move(factory))
{
    m_clock.start();
    m_due.setSingleShot(true);
    m_due.setTimerType(Qt::PreciseTimer);
    connect(&m_due, &QTimer::timeout, this, [this] {
        m_hover.runDue();
        afterHover();
    });
    connect(&m_model, &NotchModel::hitRectChanged, this, &NotchController::applyShape);
    connect(&m_model, &NotchModel::shownRectChanged, this, &NotchController::applyShape);
    reposition();
    if (notchPossible())
        buildPanel();
    // After the panel's views, which lay the open look out first: the shape
    // applied then already knows the frame it opens to, and a window grown
    // for the opening is not cut back to the tab in between.
    connect(&m_model, &NotchModel::expandedChanged, this, &NotchController::expandedChanged);
}

NotchController::~NotchController()
{
    if (m_panel)
        qApp->removeEventFilter(this);
    m_panel.reset();
}

void NotchController::buildPanel()
{
    m_panel = std::make_unique<NotchPanel>();
    m_root = new NotchRootView(*this, m_factory, m_panel.get());
    m_pointer = new PointerWatcher(this);
    connect(m_pointer, &PointerWatcher::moved, this, &NotchController::pointerMoved);
    m_rawInput = new RawInputMonitor(this);
    connect(m_rawInput, &RawInputMonitor::pressed, this, &NotchController::buttonPressed);
    connect(m_rawInput, &RawInputMonitor::moved, m_pointer, &PointerWatcher::wake);
    m_pointer->setSleepsWhenStill(m_rawInput->isActive());
    // A window mapped while the panel is open (the dashboard or a terminal it
    // opened) comes on top without a window manager: the panel goes above it
    // again, unless it is our own menu or dialog.
    connect(new WindowMapWatcher(this), &WindowMapWatcher::mapped, this, [this] {
        if (!heldOpen())
            raiseIfOpen();
    });
    qApp->installEventFilter(this);
    connect(m_panel.get(), &OverlayWindow::maskedChanged, this, [this] {
        m_shapeApplied = false; // the window changed its kind: give it everything again
        applyShape();
    });
    m_panel->winId(); // the native window exists, so the shape is there before it maps
    applyShape();
    m_panel->show();
    m_pointer->start();
}

void NotchController::expand(std::optional<NotchTab> tab, bool pin)
{
    m_hover.expand(tab, pin);
    afterHover();
}

void NotchController::expandForPrompt(NotchTab tab)
{
    if (m_model.expanded()) {
        expand(tab, true);
        return;
    }
    if (m_promptOpeningDue)
        return;
    m_promptOpeningDue = true;
    QTimer::singleShot(0, this, [this, tab] {
        const auto open = [this, tab] {
            m_promptOpeningDue = false;
            if (!m_store.permissions().isEmpty())
                expand(tab, true);
        };
        if (m_root && !m_model.expanded())
            m_root->prepareOpening(open);
        else
            open();
    });
}

void NotchController::collapse()
{
    m_hover.collapse();
    afterHover();
}

void NotchController::showForKeyboard()
{
    if (m_model.expanded() && hasKeyboard()) {
        collapse();
        return;
    }
    // A waiting prompt is what the user comes for: its card takes the focus.
    const bool prompts = !m_store.permissions().isEmpty();
    expand(prompts ? std::optional(NotchTab::sessions) : std::nullopt, true);
    takeKeyboard();
    if (m_root && m_root->expandedView())
        m_root->expandedView()->focusEntry();
}

bool NotchController::hasKeyboard() const
{
    if (!m_panel)
        return false;
    if (X11Overlay::available())
        return X11Overlay::focusedWindow() == X11Overlay::windowId(m_panel->windowHandle());
    return m_panel->isActiveWindow();
}

void NotchController::takeKeyboard()
{
    if (!m_panel)
        return;
    if (!m_tookFocus && !hasKeyboard()) {
        m_focusBefore = X11Overlay::focusedWindow();
        m_tookFocus = true;
    }
    // The window manager does not manage the panel: it takes the focus itself.
    X11Overlay::takeFocus(m_panel->windowHandle());
    m_panel->activateWindow();
}

void NotchController::giveKeyboardBack()
{
    if (!m_tookFocus)
        return;
    m_tookFocus = false;
    // Only while the panel still has it: a click into another window gave
    // the keyboard to that window, which keeps it.
    if (!X11Overlay::available() || hasKeyboard())
        X11Overlay::restoreFocus(m_focusBefore);
}

void NotchController::reposition()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return; // nothing to hang from; the next screen change places it
    NotchGeometry::Screen measured;
    measured.geometry = screen->geometry();
    measured.available = screen->availableGeometry();
    const NotchGeometry::Placement placement = NotchGeometry::place(measured);
    m_model.setNotchSize(placement.notchSize);
    m_model.setHasNotch(placement.hasNotch);
    m_frame = placement.panelFrame;
    applyShape();
}

void NotchController::pointerMoved(QPoint globalPos)
{
    if (!m_panel)
        return;
    m_pointerInPanel = QPointF(globalPos - m_frame.topLeft());
    m_hover.track();
    afterHover();
}

void NotchController::buttonPressed(QPoint globalPos)
{
    if (!m_panel)
        return;
    m_pointerInPanel = QPointF(globalPos - m_frame.topLeft());
    if (m_hover.isInside(0) || ownsWindowAt(globalPos))
        return;
    m_hover.outsidePress();
    afterHover();
}

bool NotchController::ownsWindowAt(QPoint globalPos) const
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window != m_panel.get() && window->isVisible() && window->frameGeometry().contains(globalPos))
            return true;
    }
    return false;
}

bool NotchController::openingDue() const
{
    return !m_model.expanded() && m_hover.expandPending();
}

bool NotchController::heldOpen() const
{
    return QApplication::activePopupWidget() || QApplication::activeModalWidget();
}

void NotchController::afterHover()
{
    if (const auto deadline = m_hover.nextDeadline())
        m_due.start(int(std::max<qint64>(0, *deadline - m_clock.elapsed())));
    else
        m_due.stop();
    if (m_root && !m_model.expanded()) {
        if (m_hover.expandPending())
            m_root->prepareExpanded();
        else
            m_root->dropPrepared();
    }
    if (m_panel && m_panel->isMasked() && openingDue() != m_shapeForOpening)
        applyShape(); // grown for the opening, or back to the tab
    if (m_pointer) {
        const bool near = m_model.expanded() || m_hover.expandPending()
            || m_hover.hitArea(kNearSlack).contains(m_pointerInPanel);
        m_pointer->setFast(near);
    }
}

void NotchController::raiseIfOpen()
{
    if (m_panel && m_model.expanded())
        m_panel->raise();
}

void NotchController::expandedChanged()
{
    // Windows mapped or raised since (the dashboard, a browser, a widget)
    // would cover the open panel.
    raiseIfOpen();
    if (!m_model.expanded())
        giveKeyboardBack();
    afterHover();
}

void NotchController::applyShape()
{
    if (!m_panel || !m_panel->windowHandle())
        return;
    QRectF shown = m_model.shownRect();
    if (shown.isNull())
        shown = m_hover.hitArea(0);
    QRectF settled = m_model.hitRect();
    if (settled.isNull())
        settled = shown;
    // Without a compositor the X server draws a window's clear parts black:
    // the window covers only the frame, and the mask cuts it to the outline.
    const bool translucent = !m_panel->isMasked();
    const NotchWindowShape shape = translucent
        ? NotchWindowShape::translucent(shown, m_hover.trackingSlack())
        : NotchWindowShape::masked(shown, settled, m_model.expanded(), m_shape.window, openingDue());
    // Called for every frame of a motion: only what changed goes to the server.
    const QRect geometry(m_frame.topLeft() + shape.window.topLeft(), shape.window.size());
    if (m_panel->geometry() != geometry)
        m_panel->setGeometry(geometry);
    m_root->move(-shape.window.topLeft());
    if (!m_shapeApplied || shape.mask != m_shape.mask) {
        if (shape.mask.isEmpty())
            m_panel->clearMask();
        else
            m_panel->setMask(shape.mask);
    }
    if (!m_shapeApplied || shape.input != m_shape.input || shape.window.size() != m_shape.window.size())
        X11Overlay::setInputShape(m_panel->windowHandle(), shape.input);
    m_shape = shape;
    m_shapeApplied = true;
    m_shapeForOpening = !translucent && openingDue();
}

bool NotchController::eventFilter(QObject *watched, QEvent *event)
{
    // A mask set before the window first mapped has been seen lost (the panel
    // opened at start showed square and black around its outline): once the
    // window first shows, the whole shape goes to the server again.
    if (event->type() == QEvent::Expose && m_panel && watched == m_panel->windowHandle() && m_panel->windowHandle()->isExposed()
        && !m_exposed) {
        m_exposed = true;
        m_shapeApplied = false;
        applyShape();
    }
    // The pointer came onto the panel: look at once, however it got there.
    if ((event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) && m_pointer && watched == m_panel.get())
        m_pointer->wake();
    // A click into a field of the panel gives it the keyboard; the panel
    // hands it back when it closes.
    if (event->type() == QEvent::MouseButtonPress && m_panel && !m_panel->isActiveWindow()) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == m_panel.get() && (widget->focusPolicy() & Qt::ClickFocus))
            takeKeyboard();
    }
    // Escape closes the open panel that has the keyboard, which goes back.
    if (event->type() == QEvent::KeyPress && m_panel && m_model.expanded()
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == m_panel.get()) {
            collapse();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
