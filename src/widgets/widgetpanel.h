#pragma once

#include <QPoint>
#include <QTimer>
#include <QWidget>

class AppStore;
class WidgetView;
struct WidgetSpec;

// The window of one desktop widget: frameless, on top, on every desktop,
// never focused, clear around its rounded card (masked to it when no
// compositor can blend). A press on the card's background drags it; the
// window announces a drag once, when it has settled.
class WidgetPanel : public QWidget
{
    Q_OBJECT
public:
    WidgetPanel(AppStore &store, const WidgetSpec &spec, QWidget *parent = nullptr);

    static QString title();

    WidgetView *view() const { return m_view; }
    // Places the bottom-left corner at point (screen coordinates, y down);
    // the corner stays there when the card's height changes.
    void placeBottomLeft(const QPoint &point);
    QPoint bottomLeft() const;

signals:
    // The user let go of the window (bottom-left corner, screen coordinates).
    void dragFinished(QPoint bottomLeft);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fitToCard();
    void finishDrag();

    WidgetView *m_view = nullptr;
    bool m_masked = false;
    QPoint m_anchor;          // bottom-left corner kept through height changes
    bool m_systemMove = false; // the window manager moves the window
    bool m_manualMove = false; // no window manager: moved here, by hand
    QPoint m_pressOffset;     // pointer position inside the window at the press
    QTimer m_settle;           // a system move ends when the moves stop
};
