#pragma once

#include <QWidget>

// A frameless window of ours floating over the desktop (the notch panel, a
// desktop widget). It is always an ARGB window, clear wherever nothing is
// drawn. A compositor blends it with what lies below; without one the X
// server shows its clear pixels black, so the window must then be masked to
// its outline (isMasked()). The look follows the compositor at once as it
// starts and stops: maskedChanged() tells the owner to set or clear the mask.
// Where the compositor offers to blur what lies behind a window, the window
// asks for it over its blur region (isBlurredBehind()); its content may then
// be translucent there. The window's pixels stay put on the screen when it
// moves or grows, until it has repainted.
class OverlayWindow : public QWidget
{
    Q_OBJECT
public:
    explicit OverlayWindow(Qt::WindowFlags flags, QWidget *parent = nullptr);
    ~OverlayWindow() override;

    // On an X display with no compositor: cut the window to its outline.
    bool isMasked() const { return m_masked; }
    // A compositor blurs what lies behind the blur region.
    bool isBlurredBehind() const { return m_blurOffered && !m_masked; }
    // The same for the window that holds widget (false outside an overlay window).
    static bool isBlurredBehind(const QWidget *widget);
    // Where the window asks for the blur (window coordinates); kept while no
    // compositor offers it, and asked for when one does.
    void setBlurRegion(const QRegion &region);
    QRegion blurRegion() const { return m_blurRegion; }

    // Raises every shown overlay window, keeping their order among
    // themselves: after one of our ordinary windows was raised, so that it
    // does not cover them where no window manager keeps them on top (bare X).
    static void raiseAll();

signals:
    void maskedChanged(bool masked);
    void blurredBehindChanged(bool blurred);

protected:
    bool event(QEvent *event) override;

private:
    void setMasked(bool masked);
    void followCompositor(bool active);
    void applyBlur();

    bool m_masked = false;
    bool m_blurOffered = false;
    QRegion m_blurRegion;
    QRegion m_blurApplied;
};
