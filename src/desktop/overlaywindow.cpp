/*
 * Keeps overlay windows in step with the compositor. The constructor takes a first reading of mask
 * and blur, and followCompositor() updates both on each change. applyBlur() is the one place that
 * sends a blur region: m_blurRegion holds what the owner wants, m_blurApplied what the native
 * window was last told. A shared list of the living overlays serves raiseAll().
 */
#include "desktop/overlaywindow.h"

#include "desktop/compositorwatcher.h"
#include "desktop/x11overlay.h"

#include <QEvent>
#include <QWindow>

#include <algorithm>

namespace {
QList<OverlayWindow *> &overlays()
{
    static QList<OverlayWindow *> all;
    return all;
}
}

OverlayWindow::OverlayWindow(Qt::WindowFlags flags, QWidget *parent)
    : QWidget(parent, flags)
{
    overlays().append(this);
    // ARGB whether or not a compositor runs now, so that one starting or
    // stopping later needs no new window: only the mask changes.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Off X both flags stay false: the window counts as neither masked nor blurred, and follows no
    // compositor.
    if (!X11Overlay::available())
        return;
    CompositorWatcher &compositor = CompositorWatcher::instance();
    m_masked = !compositor.isActive();
    m_blurOffered = compositor.isActive() && X11Overlay::blurBehindOffered();
    connect(&compositor, &CompositorWatcher::activeChanged, this, &OverlayWindow::followCompositor);
}

OverlayWindow::~OverlayWindow()
{
    overlays().removeOne(this);
}

void OverlayWindow::raiseAll()
{
    QList<OverlayWindow *> shown;
    for (OverlayWindow *window : std::as_const(overlays()))
        if (window->isVisible())
            shown.append(window);
    const QList<quint32> order = X11Overlay::stackingOrder();
    const auto level = [&](const OverlayWindow *window) {
        return order.indexOf(X11Overlay::windowId(window->windowHandle()));
    };
    // Raising in ascending order rebuilds the same stack: with A at index 5 and B at 2, B is
    // raised first and A ends above it. A window missing from the list has level -1 and goes
    // first, so it ends below the others.
    std::stable_sort(shown.begin(), shown.end(),
                     [&](const OverlayWindow *a, const OverlayWindow *b) { return level(a) < level(b); });
    for (OverlayWindow *window : std::as_const(shown))
        window->raise();
}

bool OverlayWindow::isBlurredBehind(const QWidget *widget)
{
    const auto *overlay = qobject_cast<const OverlayWindow *>(widget->window());
    return overlay && overlay->isBlurredBehind();
}

void OverlayWindow::followCompositor(bool active)
{
    // Taken before either flag changes, since the answer depends on both; the signal below goes
    // out only when the combined answer flips.
    const bool blurredBefore = isBlurredBehind();
    // Set before setMasked(), whose signal reaches owners that may ask isBlurredBehind() at once.
    m_blurOffered = active && X11Overlay::blurBehindOffered();
    setMasked(!active);
    applyBlur();
    if (isBlurredBehind() != blurredBefore)
        emit blurredBehindChanged(isBlurredBehind());
}

void OverlayWindow::setMasked(bool masked)
{
    if (m_masked == masked)
        return;
    m_masked = masked;
    emit maskedChanged(masked);
    // Redirected to a compositor or back, the window may keep the pixels the
    // screen showed (black where it is clear): draw all of it afresh.
    update();
}

void OverlayWindow::setBlurRegion(const QRegion &region)
{
    if (region == m_blurRegion)
        return;
    m_blurRegion = region;
    applyBlur();
}

void OverlayWindow::applyBlur()
{
    // An empty region withdraws the blur. With no native window yet nothing is recorded as
    // applied, so the request is still due when one appears.
    const QRegion wanted = isBlurredBehind() ? m_blurRegion : QRegion();
    if (wanted == m_blurApplied || !windowHandle())
        return;
    m_blurApplied = wanted;
    X11Overlay::setBlurBehind(windowHandle(), wanted);
}

bool OverlayWindow::event(QEvent *event)
{
    // A new native window knows nothing of earlier requests; clearing m_blurApplied makes
    // applyBlur() send a wanted region again instead of taking it as done.
    if (event->type() == QEvent::WinIdChange && windowHandle()) {
        X11Overlay::keepContentsOnMove(windowHandle());
        m_blurApplied = QRegion();
        applyBlur();
    }
    return QWidget::event(event);
}
