#pragma once

#include <QList>
#include <QObject>

#include <functional>

class QTimer;
class QWidget;

// Keeps one gesture from answering two prompts. When the card (or row) it
// watches moves up while on screen, into the place of one just answered,
// presses on its guarded buttons are ignored until the arming time has
// passed since it took its place, pointer moved or not: the second click of
// a double click lands on nothing, a deliberate click a moment later
// answers. Meanwhile the guarded buttons show dimmed, so a press that is
// ignored is seen to be. A press the guard lets through clicks on its own
// release, as buttons do.
class ArmingGuard : public QObject
{
    Q_OBJECT
public:
    static constexpr int kArmingMs = 500;

    // Milliseconds on a steady clock.
    using Clock = std::function<qint64()>;

    explicit ArmingGuard(QWidget *watched);

    // Presses on button go through the guard.
    void guard(QWidget *button);
    // Ignores presses from now until the arming time passed.
    void disarm();
    bool isArmed() const;

    // The clock of every guard (tests stand in their own; empty: the steady clock).
    static void setClock(Clock clock);

signals:
    void armedChanged(bool armed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool mayPress();
    void armWhenDue();
    void arm();
    void setDimmed(bool dimmed);
    static qint64 now();

    QWidget *m_watched;
    QList<QWidget *> m_buttons; // children of the watched widget, gone with it
    QTimer *m_timer;
    bool m_seen = false;
    bool m_disarmed = false;
    qint64 m_disarmedAt = 0;
};
