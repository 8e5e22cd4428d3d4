#pragma once

#include "desktop/overlaywindow.h"

// The window of the notch: frameless, always on top, outside the window
// manager's care (override-redirect), never activated when it appears, and
// clear wherever the root view draws nothing.
class NotchPanel : public OverlayWindow
{
    Q_OBJECT
public:
    explicit NotchPanel(QWidget *parent = nullptr);

    static QString title();
};
