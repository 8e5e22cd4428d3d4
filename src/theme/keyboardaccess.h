#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// What the keyboard needs from every window of the app, in one event filter:
// - the focus ring around whichever widget took the focus by Tab, Shift+Tab
//   or a shortcut, for widgets that draw none of their own (the theme's
//   buttons, switches, check boxes, segmented pickers and text fields do).
//   The ring is a child of the focused widget, so its clipping and stacking
//   follow it; the widget's "focusRingRadius" property rounds it (6 by default);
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
    void showRingOn(QWidget *widget);

    QPointer<QWidget> m_ring;
};
