#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPoint>

class QWidget;

// Keeps one gesture from answering two prompts. When the card (or row) it
// watches moves up while on screen, into the place of one just answered,
// presses on its guarded buttons are ignored until the pointer has moved and
// the arming time has passed: the second click of a double click lands on
// nothing. A press the guard lets through clicks on its own release, as
// buttons do.
class ArmingGuard : public QObject
{
    Q_OBJECT
public:
    static constexpr int kArmingMs = 500;
    // Farther than a double click's jitter.
    static constexpr int kMoveDistance = 4;

    explicit ArmingGuard(QWidget *watched);

    // Presses on button go through the guard.
    void guard(QWidget *button);
    // Ignores presses from now until the pointer moved and the time passed.
    void disarm();
    bool isArmed() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool mayPress(const QPoint &globalPointer);
    void pointerAt(const QPoint &globalPointer);
    void arm();

    QWidget *m_watched;
    QList<QObject *> m_buttons; // children of the watched widget, gone with it
    bool m_seen = false;
    bool m_disarmed = false;
    bool m_moved = false;
    QElapsedTimer m_since;
    QPoint m_pointer;
};
