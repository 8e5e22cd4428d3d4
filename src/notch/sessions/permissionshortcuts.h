#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class KeyGestures;
class PermissionCard;
class QShortcut;
class QWidget;

// The one set of answer keys (Ctrl+Y, Ctrl+Shift+Y, Ctrl+N, Ctrl+T) for all
// permission cards. Qt fires none of several equal shortcuts, so the keys
// exist once, here, and act on one card, the owner the sessions tab names
// (the card the focus is in, else the oldest). A card that takes them
// over is armed only after a short delay, an answer key acts only on a card
// its arming guard lets answer (in sight where it is for its arming time),
// and a key acts once per press: it does nothing more until it was let go
// (whatever X says about auto-repeat), so a key still down from the previous
// answer never answers a card the user has not seen yet. The keys act only
// while the host's window is the active window: after a click into the
// panel or "Show Notch Panel".
class PermissionShortcuts : public QObject
{
    Q_OBJECT
public:
    static constexpr int kArmingDelayMs = 500;

    explicit PermissionShortcuts(QWidget *host);

    // The card the keys act on (none: no card); a new owner is armed after the delay.
    void setOwner(PermissionCard *card);
    PermissionCard *owner() const { return m_owner; }
    bool isArmed() const { return m_armed; }

private:
    void arm();

    KeyGestures *m_gestures;
    QList<QShortcut *> m_shortcuts;
    QPointer<PermissionCard> m_owner;
    QTimer m_arming;
    bool m_armed = false;
};
