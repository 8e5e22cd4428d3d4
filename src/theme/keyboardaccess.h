#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// What the keyboard needs from every window of the app, in one event filter:
// - the keyboard mode of FocusRing: on with Tab, Shift+Tab and the arrow
//   keys, off with a mouse press;
// - in keyboard mode, the focus ring around the focused widget, unless it
//   draws its own (FocusRing::markDrawsOwn: the theme's buttons, switches,
//   check boxes, segmented pickers and text fields do). The ring is a child
//   of the focused widget, so its clipping and stacking follow it; the
//   widget's "focusRingRadius" property rounds it (6 by default);
// - Return and Enter press the focused button, as Space does.
class KeyboardAccess : public QObject
{
    Q_OBJECT
public:
    // Starts it for the whole application (once).
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit KeyboardAccess(QObject *parent);
    void setKeyboardMode(bool on);
    void showRingOn(QWidget *widget);

    QPointer<QWidget> m_ring;
};
