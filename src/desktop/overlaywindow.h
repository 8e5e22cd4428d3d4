#pragma once

#include <QWidget>

// A frameless window of ours floating over the desktop (the notch panel, a
// desktop widget). It is always an ARGB window, clear wherever nothing is
// drawn. A compositor blends it with what lies below; without one the X
// server shows its clear pixels black, so the window must then be masked to
// its outline (isMasked()). The look follows the compositor at once as it
// starts and stops: maskedChanged() tells the owner to set or clear the mask.
class OverlayWindow : public QWidget
{
    Q_OBJECT
public:
    explicit OverlayWindow(Qt::WindowFlags flags, QWidget *parent = nullptr);

    // On an X display with no compositor: cut the window to its outline.
    bool isMasked() const { return m_masked; }

signals:
    void maskedChanged(bool masked);

private:
    void setMasked(bool masked);

    bool m_masked = false;
};
