#pragma once

#include "desktop/overlaywindow.h"

#include <QPoint>
#include <QTimer>

class AppStore;
class WidgetView;
struct WidgetSpec;

// The window of one desktop widget: frameless, on top, on every desktop,
// never focused, clear around its rounded card (masked to it when no
// compositor can blend). A press on the card's background drags it; the
// window announces a drag once, when it has settled, with the corner where
// the window manager really put it.
class WidgetPanel : public OverlayWindow
{
    Q_OBJECT
public:
    WidgetPanel(AppStore &store, const WidgetSpec &spec, QWidget *parent = nullptr);

    static QString title();

    WidgetView *view() const { return m_view; }
    // Places the bottom-left corner of the window's frame at point (screen
    // coordinates, y down); the corner stays there when the card's height
    // changes, as long as the screens show the whole card there (else the
    // card moves wholly onto a screen).
    void placeBottomLeft(const QPoint &point);
    // The frame's bottom-left corner where the window shows now.
    QPoint bottomLeft() const;

signals:
    // The user let go of the window (bottom-left corner, screen coordinates).
    void dragFinished(QPoint bottomLeft);
    // The window shows on screen (mapped, stacked and exposed).
    void exposed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitToCard();
    void followSystemMove();
    void finishDrag();

    WidgetView *m_view = nullptr;
    QPoint m_anchor;           // bottom-left corner kept through height changes
    bool m_systemMove = false; // the window manager moves the window
    bool m_manualMove = false; // no window manager: moved here, by hand
    bool m_released = false;   // the button of a system move went up
    QPoint m_pressOffset;      // pointer position inside the window at the press
    QRect m_lastFrame;         // the frame at the previous look during a system move
    QTimer m_moveWatch;        // looks at the button and the frame during a system move
};
