#include "desktop/overlaywindow.h"

#include "desktop/compositorwatcher.h"
#include "desktop/x11overlay.h"

OverlayWindow::OverlayWindow(Qt::WindowFlags flags, QWidget *parent)
    : QWidget(parent, flags)
{
    // ARGB whether or not a compositor runs now, so that one starting or
    // stopping later needs no new window: only the mask changes.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    if (!X11Overlay::available())
        return;
    CompositorWatcher &compositor = CompositorWatcher::instance();
    m_masked = !compositor.isActive();
    connect(&compositor, &CompositorWatcher::activeChanged, this, [this](bool active) { setMasked(!active); });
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
