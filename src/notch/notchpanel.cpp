/*
 * Sets up the notch's top-level window once, in its constructor: flags, title, tooltips, keyboard
 * and accessibility support, and the panel size from NotchGeometry.
 */
#include "notch/notchpanel.h"

#include "notch/notchgeometry.h"
#include "theme/darktooltips.h"
#include "theme/keyboardaccess.h"
#include "theme/windowaccessible.h"

NotchPanel::NotchPanel(QWidget *parent)
    : OverlayWindow(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint
                        | Qt::NoDropShadowWindowHint,
                    parent)
{
    WindowAccessible::install();
    // Untitled, the window would take the application's name.
    setWindowTitle(title());
    // Qt otherwise shows tooltips only in an active window, which this one need not be.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    DarkToolTips::apply(this);
    KeyboardAccess::install();
    resize(int(NotchGeometry::kPanelWidth), int(NotchGeometry::kPanelHeight));
}

QString NotchPanel::title()
{
    return QStringLiteral("Tarnwick notch");
}
