#include "notch/notchpanel.h"

#include "desktop/x11overlay.h"
#include "notch/notchgeometry.h"
#include "theme/darktooltips.h"

NotchPanel::NotchPanel(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint
                          | Qt::NoDropShadowWindowHint)
{
    // Untitled, the window would take the application's name.
    setWindowTitle(title());
    if (!X11Overlay::available() || X11Overlay::compositorActive()) {
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        // No compositor: the X server would composite an alpha window itself
        // and ignore its shape, leaving a black block. An opaque black window,
        // shaped to the outline, shows the same.
        QPalette black = palette();
        black.setColor(QPalette::Window, Qt::black);
        setPalette(black);
        setAutoFillBackground(true);
    }
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    DarkToolTips::apply(this);
    resize(int(NotchGeometry::kPanelWidth), int(NotchGeometry::kPanelHeight));
}

QString NotchPanel::title()
{
    return QStringLiteral("Tarnwick notch");
}
